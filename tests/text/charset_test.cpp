#include "text/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "text/system_texts.h"

namespace rovanta {
namespace {

std::string Wide(std::u16string_view s) {
  std::string out;
  for (char16_t u : s) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

TEST(Utf8ToLocal, ConvertsToCodePage936) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"评价成功", "\xC6\xC0\xBC\xDB\xB3\xC9\xB9\xA6"},
      {std::string("评价成功\0", 13), "\xC6\xC0\xBC\xDB\xB3\xC9\xB9\xA6"},  // own terminator or not
      {std::string("ab\0cd", 5), "ab"},                                      // ends at the first zero
      {"\xF0\x9F\x98\x80", "?"},                                              // emoji: one "?"
      {"\xE2\x82\xAC", "\x80"},                                               // Euro sign
      {"\xC3\xA9", "\xA8\xA6"},                                               // e acute is in GBK
      {"a\xFF" "b", "a?b"},                                                   // invalid byte
      {"a\x80" "b", "a?b"},                                                   // stray continuation
      {"a\xC0\xAF" "b", "a??b"},                                              // overlong: each byte
      {"a\xE8\xAF", "a?"},                                                    // truncated prefix: one
      {"a\xE8\xAF" "b", "a?b"},
      {"\xED\xA0\x80", "???"},                                                // encoded surrogate
      {"\xEF\xBB\xBF" "a", "?a"},                                             // BOM kept (GBK lacks it)
      {"\xE2\x80\x94", "\xA1\xAA"},                                           // em dash
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToLocal(c.in), c.out) << c.in;
}

TEST(WideToLocal, ConvertsUnitsAndEndsAtTheFirstZeroUnit) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {Wide(u"A"), "A"},  // ends in 0x41 0x00: decided by units, not by the last byte
      {Wide(u"AB"), "AB"},
      {Wide(std::u16string(u"A\0B", 3)), "A"},
      {Wide(u"\u6210\u4EA4"), "\xB3\xC9\xBD\xBB"},
      {std::string("\x00\x41\x00\x00", 4), "?"},  // 0x4100 is outside GBK, then the zero unit
      {Wide(u"\xD83D"), "?"},                     // lone surrogate
      {Wide(u"\xDE00" "A"), "?A"},
      {Wide(u"\U0001F600x"), "?x"},               // a pair is one character
      {Wide(u"\u20AC"), "\x80"},
      {Wide(u"\uE000"), "?"},                     // user-defined area: treated as unmappable
  };
  for (const auto& c : cases) EXPECT_EQ(WideToLocal(c.in), c.out);
}

TEST(Charset, LocalRoundTripsThroughUtf8AndUtf16) {
  const std::string local = Local(txt::kRatingSuccess);
  EXPECT_EQ(Utf8ToLocal(LocalToUtf8(local)), local);
  EXPECT_EQ(Utf16ToLocal(LocalToUtf16(local)), local);
  EXPECT_EQ(LocalToUtf8(local), std::string(txt::kRatingSuccess));
  EXPECT_EQ(LocalToUtf16(std::string("\x80", 1)), u"\u20AC");
  EXPECT_EQ(LocalToUtf16("a\xC6"), u"a\uFFFD");  // a lead byte at the end
  // A character of the user-defined area is one unmappable character; the next one survives.
  EXPECT_EQ(LocalToUtf16("\xAA\xA1\xB0\xA1"), u"\uFFFD\u554A");
  EXPECT_EQ(LocalToUtf16("\xFF" "a"), u"\uFFFDa");
}

// The conversion works from a table taken from iconv's GBK once; every unit must convert as
// iconv converts it alone, and as "?" where iconv has nothing.
TEST(WideToLocal, EveryUnitConvertsAsIconvsGbkTableSays) {
  iconv_t cd = iconv_open("GBK", "UTF-16LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  const uint16_t* codes = WideUnitLocalCodes();
  size_t mismatches = 0;
  for (uint32_t u = 1; u < 0x10000; ++u) {
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char out[8];
    char* src = in;
    char* dst = out;
    size_t srcLeft = 2, dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    const std::string expected = ok ? std::string(out, dst) : std::string("?");
    const std::string got = WideToLocal(std::string(in, 2));
    if (got != expected) ++mismatches;
    std::string one;
    if (codes[u] != 0) one = codes[u] < 0x100 ? std::string(1, static_cast<char>(codes[u]))
                                              : std::string{static_cast<char>(codes[u] >> 8), static_cast<char>(codes[u] & 0xFF)};
    if ((codes[u] == 0 ? std::string("?") : one) != expected) ++mismatches;
  }
  iconv_close(cd);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(codes[0x6210], 0xB3C9);  // 成
  EXPECT_EQ(codes[0x20AC], 0x80);    // Euro sign
  EXPECT_EQ(codes[0xD800], 0);
}

}  // namespace
}  // namespace rovanta
