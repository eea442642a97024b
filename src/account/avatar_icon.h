#pragma once
// The avatar icon: the downloaded picture stretched onto the 32 x 32 drawing board 画板1 and
// packed as a one-image icon file of 3262 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace rovanta {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Rows top to bottom, pixels left to right, 3 bytes each (red, green, blue).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  [[nodiscard]] Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline constexpr int kBoardSize = 32;
inline constexpr size_t kAvatarIconBytes = 3262;
inline constexpr size_t kIconColourDataOffset = 62;
inline constexpr size_t kIconColourDataBytes = 3072;
inline constexpr size_t kIconMaskOffset = 3134;
// The board's own colour, which the icon shows when there is no picture: the main window's
// background, RGB(128, 128, 255).
inline constexpr Rgb kBoardBackground{128, 128, 255};
// Pictures larger than this are not decoded (an avatar is 80 x 80); reads as no picture.
inline constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;

// A PNG, JPEG, GIF (its first frame), WebP or BMP file's pixels, transparency laid over
// `background`. Any other bytes, a damaged or oversized picture: nothing.
std::optional<RgbImage> DecodePicture(std::string_view bytes, Rgb background = kBoardBackground);

// Each target pixel is the mean of the source pixels it covers (the nearest one when enlarging).
[[nodiscard]] RgbImage StretchTo(const RgbImage& source, int width, int height);

// The board with `picture` drawn on it at (0, 0), stretched to 32 x 32; the bare background
// when the bytes hold no picture.
[[nodiscard]] RgbImage DrawBoard(std::string_view picture);

// The icon file whose colour data is `board` (32 x 32) bottom row first, blue-green-red, and
// whose mask is all zero.
[[nodiscard]] std::string BuildAvatarIcon(const RgbImage& board);

// Builds the icon from the picture held by 画板1 and makes it the main window's icon.
void MakeAvatarIcon(Shell& shell);

// The tray's sign of a lost login: `icon` (an icon of BuildAvatarIcon; anything else counts as the
// bare board's) with a red disc and a white bar in its lower right corner.
[[nodiscard]] std::string MarkedAsLoggedOut(std::string_view icon);
// Whether MarkedAsLoggedOut drew its mark on `icon`.
[[nodiscard]] bool CarriesLoggedOutMark(std::string_view icon);

}  // namespace rovanta
