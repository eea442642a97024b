/*
 * Checks how bytes in the local code page are percent-encoded for a form: first chosen inputs
 * against exact outputs, then all 256 byte values against the general shape of an escape.
 */
#include "text/form_url_encode.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

struct EncodeCase {
  std::string in;
  std::string out;
};

// A byte of 0x7F or above takes the next byte with it, so the "a" after 0x7F becomes %61, though
// alone it would be copied.
TEST(FormUrlEncode, EncodesEachByteClassAsTheFormExpects) {
  const EncodeCase cases[] = {
      {"", ""},
      {"azAZ09.-_", "azAZ09.-_"},
      {" ", "%20"},
      {"&=~*%+", "%26%3D%7E%2A%25%2B"},
      {"\r\n", "%0D%0A"},
      {std::string("\x01\x0A", 2), "%01%0A"},
      {std::string("a\0b", 3), "a%00b"},
      {"\xC6\xC0", "%C6%C0"},
      // A GBK trail byte in the ASCII range is escaped, never copied.
      {"\xB0\x41", "%B0%41"},
      {"x\xD6", "x%D6"},
      {"\x7F" "a", "%7F%61"},
      {"\x80", "%80"},
      {"\xFF\xFF\xFF", "%FF%FF%FF"},
      {"\xC6\xC0 a/b", "%C6%C0%20a%2Fb"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormUrlEncode(c.in), c.out) << c.in;
}

TEST(FormUrlEncode, NeverWritesAPlusOrLowerCaseHex) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string out = FormUrlEncode(all);
  EXPECT_EQ(out.find('+'), std::string::npos);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '%') {
      // This has to stop the test, because the next two lines index past the percent sign.
      ASSERT_LT(i + 2, out.size());
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(out[i + 1])) && !std::islower(out[i + 1]));
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(out[i + 2])) && !std::islower(out[i + 2]));
    }
  }
}

}  // namespace
}  // namespace rovanta
