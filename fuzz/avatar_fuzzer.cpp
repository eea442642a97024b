// The avatar decoder: whatever the avatar host sends is decoded as PNG, JPEG, GIF, WebP or BMP,
// or read as no picture; the board and the icon are built from it either way.
#include <cstdint>

#include "account/avatar_icon.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  if (auto picture = rovanta::DecodePicture(in)) {
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    FUZZ_CHECK(static_cast<uint64_t>(picture->width) * picture->height <= rovanta::kMaxPicturePixels);
    FUZZ_CHECK(picture->rgb.size() == static_cast<size_t>(picture->width) * picture->height * 3);
  }
  const rovanta::RgbImage board = rovanta::DrawBoard(in);
  FUZZ_CHECK(board.width == rovanta::kBoardSize && board.height == rovanta::kBoardSize);
  FUZZ_CHECK(board.rgb.size() == static_cast<size_t>(rovanta::kBoardSize) * rovanta::kBoardSize * 3);
  FUZZ_CHECK(rovanta::BuildAvatarIcon(board).size() == rovanta::kAvatarIconBytes);
  return 0;
}
