#include "account/avatar_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_paths.h"

namespace rovanta {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(test::kDataDir) + "/account/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Le(const std::string& b, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// Board pixel (x, y), y counted from the top, as the icon stores it (bottom row first, B G R).
Rgb IconPixel(const std::string& icon, int x, int y) {
  const size_t at = kIconColourDataOffset + (static_cast<size_t>(31 - y) * 32 + x) * 3;
  return {static_cast<uint8_t>(icon[at + 2]), static_cast<uint8_t>(icon[at + 1]), static_cast<uint8_t>(icon[at])};
}

// The fixtures quadrants.png / .jpg: 80 x 80, red top left, green top right, blue bottom left,
// yellow bottom right.
Rgb Quadrant(int x, int y) {
  const bool right = x >= 16, bottom = y >= 16;
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  if (!right) return {0, 0, 255};
  return {255, 255, 0};
}

std::string IconFor(const std::string& picture) { return BuildAvatarIcon(DrawBoard(picture)); }

TEST(AvatarIconTest, HeaderFieldsSizeAndMask) {
  const std::string icon = IconFor(Fixture("quadrants.png"));
  ASSERT_EQ(icon.size(), 3262u);
  struct Field {
    size_t offset, size;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 2, 0},   {2, 2, 1},     {4, 2, 1},   {6, 1, 32},  {7, 1, 32}, {8, 1, 0},  {9, 1, 0},    {10, 2, 0},
      {12, 2, 0},  {14, 4, 3240}, {18, 4, 22}, {22, 4, 40}, {26, 4, 32}, {30, 4, 64}, {34, 2, 1}, {36, 2, 24},
      {38, 4, 0},  {42, 4, 3200}, {46, 4, 0},  {50, 4, 0},  {54, 4, 0}, {58, 4, 0},
  };
  for (const auto& f : fields) EXPECT_EQ(Le(icon, f.offset, f.size), f.value) << "offset " << f.offset;
  EXPECT_EQ(icon.substr(kIconMaskOffset), std::string(128, '\0'));
}

// The same 80 x 80 picture in each lossless format the avatar service may hand out.
TEST(AvatarIconTest, LosslessFormatsGiveTheStretchedBoardBottomRowFirst) {
  for (const char* name : {"quadrants.png", "quadrants.gif", "quadrants.webp", "quadrants.bmp"}) {
    SCOPED_TRACE(name);
    const std::string icon = IconFor(Fixture(name));
    ASSERT_EQ(icon.size(), 3262u);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(IconPixel(icon, x, y), Quadrant(x, y)) << x << "," << y;
    // The first stored pixel is the bottom left one: blue, stored as B G R.
    EXPECT_EQ(icon.substr(kIconColourDataOffset, 3), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(icon.substr(kIconMaskOffset), std::string(128, '\0'));
  }
}

TEST(AvatarIconTest, JpegColourDataIsTheStretchedBoardBottomRowFirst) {
  const std::string icon = IconFor(Fixture("quadrants.jpg"));
  ASSERT_EQ(icon.size(), 3262u);
  // JPEG is lossy: away from the colour edges each pixel is within a few levels of its quadrant.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (std::abs(x - 16) < 3 || std::abs(y - 16) < 3) continue;
      const Rgb got = IconPixel(icon, x, y), want = Quadrant(x, y);
      EXPECT_LE(std::abs(got.r - want.r), 12) << x << "," << y;
      EXPECT_LE(std::abs(got.g - want.g), 12) << x << "," << y;
      EXPECT_LE(std::abs(got.b - want.b), 12) << x << "," << y;
    }
  }
  EXPECT_EQ(icon.substr(kIconMaskOffset), std::string(128, '\0'));
}

TEST(AvatarIconTest, GrayscaleJpegIsDrawnInGray) {
  const std::string icon = IconFor(Fixture("gray.jpg"));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Rgb p = IconPixel(icon, x, y);
      EXPECT_NEAR(p.r, 0x60, 2);
      EXPECT_EQ(p.r, p.g);
      EXPECT_EQ(p.g, p.b);
    }
  }
}

TEST(AvatarIconTest, TransparentPartsShowTheBoardColour) {
  for (const char* name : {"half_transparent.png", "half_transparent.gif", "half_transparent.webp"}) {
    SCOPED_TRACE(name);
    const std::string icon = IconFor(Fixture(name));
    for (int y = 0; y < 32; ++y) {
      EXPECT_EQ(IconPixel(icon, 3, y), kBoardBackground);
      EXPECT_EQ(IconPixel(icon, 28, y), (Rgb{255, 255, 255}));
    }
  }
}

TEST(AvatarIconTest, WithoutAUsablePictureTheIconShowsTheBoardColour) {
  const std::string png = Fixture("quadrants.png");
  const std::string jpg = Fixture("quadrants.jpg");
  const std::string gif = Fixture("quadrants.gif");
  const std::string webp = Fixture("quadrants.webp");
  const std::string bmp = Fixture("quadrants.bmp");
  std::string webpNamedOther = webp;
  webpNamedOther.replace(8, 4, "AVI ");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty reply", ""},
      {"GIF whose one pixel is transparent", Fixture("pixel.gif")},
      {"HTML error page", "<html><body>404</body></html>"},
      {"PNG cut in its header", png.substr(0, 20)},
      {"PNG cut in its data", png.substr(0, png.size() / 2)},
      {"JPEG cut in its header", jpg.substr(0, 30)},
      {"PNG signature only", png.substr(0, 8)},
      {"GIF signature only", gif.substr(0, 6)},
      {"GIF cut in its header", gif.substr(0, 11)},
      {"WebP cut in its header", webp.substr(0, 16)},
      {"RIFF file that is no WebP", webpNamedOther},
      {"BMP cut in its header", bmp.substr(0, 20)},
      {"BMP that claims 100000 x 100000 pixels", [&] {
         std::string b = bmp;
         b.replace(18, 8, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8));
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const std::string icon = IconFor(c.bytes);
    ASSERT_EQ(icon.size(), 3262u) << c.name;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(IconPixel(icon, x, y), kBoardBackground) << c.name;
  }
}

TEST(AvatarIconTest, StretchAveragesWhenShrinkingAndRepeatsWhenEnlarging) {
  RgbImage two{2, 1, {0, 0, 0, 200, 100, 50}};
  const RgbImage one = StretchTo(two, 1, 1);
  EXPECT_EQ(one.At(0, 0), (Rgb{100, 50, 25}));
  const RgbImage four = StretchTo(two, 4, 2);
  EXPECT_EQ(four.At(1, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(four.At(2, 0), (Rgb{200, 100, 50}));
}

TEST(AvatarIconTest, MakeAvatarIconSetsTheWindowIconFromTheBoard) {
  Shell shell;
  shell.main.画板1.SetPicture(Fixture("quadrants.png"));
  MakeAvatarIcon(shell);
  EXPECT_EQ(shell.main.window.IconBytes(), IconFor(Fixture("quadrants.png")));
}

}  // namespace
}  // namespace rovanta
