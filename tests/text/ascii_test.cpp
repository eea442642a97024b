/*
 * Checks the ASCII helpers byte by byte: reading decimal and hexadecimal digits, folding letter
 * case, and comparing texts without regard to case. The cases sit mostly at the edges of the digit
 * and letter ranges and among bytes above 0x7F, where code page 936 keeps its double-byte
 * characters.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

TEST(Ascii, AllDigitsTakesOnlyANonEmptyRunOfDecimalDigits) {
  struct Case {
    std::string_view text;
    bool digits;
    const char* why;
  } cases[] = {
      {"0123456789", true, "every decimal digit"},
      {"007", true, "leading zeros are digits"},
      {"", false, "an empty text is no number"},
      {"12a", false, "a letter"},
      {" 12", false, "a blank"},
      {"-1", false, "a sign"},
      {"1.5", false, "a decimal point"},
      {std::string_view("1\0" "2", 3), false, "a NUL byte"},
      {"\xa3\xb1", false, "a full-width digit in code page 936"},
  };
  for (const auto& c : cases) EXPECT_EQ(AllAsciiDigits(c.text), c.digits) << c.why;
}

TEST(Ascii, DigitsValueKeepsTheBoundAndRefusesOtherBytes) {
  EXPECT_EQ(AsciiDigitsValue("4294967295"), 4294967295u);
  EXPECT_EQ(AsciiDigitsValue("18446744073709551615", 20), std::nullopt) << "20 digits never fit the bound";
  // Nineteen nines exceed the largest signed 64-bit value, so the result has to be unsigned.
  EXPECT_EQ(AsciiDigitsValue("9999999999999999999"), 9999999999999999999u);
  EXPECT_EQ(AsciiDigitsValue("12345", 4), std::nullopt);
  EXPECT_EQ(AsciiDigitsValue(""), std::nullopt);
  EXPECT_EQ(AsciiDigitsValue("+1"), std::nullopt);
}

TEST(Ascii, HexDigitValueOfEitherCase) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // Slash and colon border the decimal digits, @ and the backtick stand just before A and a, and g
  // follows f.
  for (char c : std::string_view("gG/:@`\x80\xff")) EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  // A code-page-936 trail byte may equal an ASCII letter's byte only inside a double-byte
  // character; lead bytes (0x81 and up) never change.
  EXPECT_EQ(AsciiLowered("AbZ\xb0\xa1@[`{"), "abz\xb0\xa1@[`{");
  EXPECT_EQ(AsciiUppered("aBz\xb0\xa1@[`{"), "ABZ\xb0\xa1@[`{");
  EXPECT_TRUE(EqualsCaseInsensitiveAscii("Content-Length", "content-LENGTH"));
  EXPECT_FALSE(EqualsCaseInsensitiveAscii("Content-Length", "Content-Lengt"));
  // These two differ only in bit 0x20, as a letter and its other case do, so a comparison that
  // merely masks that bit would fail here and on the next line.
  EXPECT_FALSE(EqualsCaseInsensitiveAscii("@", "`")) << "0x40 and 0x60 are not a letter pair";
  EXPECT_FALSE(EqualsCaseInsensitiveAscii("\xc0", "\xe0")) << "no Latin-1 folding";
  EXPECT_TRUE(StartsWithCaseInsensitiveAscii("GZIP, deflate", "gzip"));
  // The text is shorter than the prefix, so the match must fail without reading past its end.
  EXPECT_FALSE(StartsWithCaseInsensitiveAscii("gz", "gzip"));
}

}  // namespace
}  // namespace rovanta
