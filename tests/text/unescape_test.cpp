#include "text/unescape.h"

#include <gtest/gtest.h>

#include <random>

#include "text/system_texts.h"

namespace rovanta {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(Unescape, DecodesEscapesAsTheSoldItemsPageNeeds) {
  const std::string buyerRated = Local(txt::kBuyerHasRated);  // 对方已评
  const Case cases[] = {
      {"", ""},
      {"%u5BF9%u65B9%u5DF2%u8BC4", buyerRated},
      // The backslash before the closing quote becomes a final "%", which vanishes.
      {"%u5BF9%u65B9%u5DF2%u8BC4%", buyerRated},
      {"%41%42C", "ABC"},
      {"%4", "\x04"},
      {"x%4", "x\x04"},
      {"%41%", "AA"},               // final "%" repeats the last two-digit escape
      {"%41%zz!", "AA!"},           // unreadable pair: last number again, two bytes consumed
      {"%zz!", "!"},                // nothing read yet: nothing appended
      {"%U5BF9", "BF9"},            // upper-case U is no UTF-16 escape
      {"%00A", "A"},                // a zero byte is not appended
      {"%4g", "\x04"},              // reading stops at the first non-hex character
      {"%u0041%u0042", "AB"},
      {"%u0041x", "Ax"},
      {"%u41", "?"},                // short group: 0x4141, which GBK lacks
      {"%u1", "\xA8\xA1"},          // short group: 0x0101 (a with macron)
      {"%u0000A", "A"},             // zero unit gives nothing, the rest goes on
      {"%uzzzz!", "!"},             // wholly unreadable group: zero unit
      {"%u", ""},
      {"plain \xB6\xD4 text", "plain \xB6\xD4 text"},  // double-byte characters pass unchanged
      {"%C6%C0", "\xC6\xC0"},       // two-digit escapes give raw local bytes
      {"%uD83D%uDE00", "??"},       // surrogate halves decoded one by one, neither joined
      {"%u20AC", "\x80"},           // the Euro sign is the single byte 0x80 in code page 936
  };
  for (const auto& c : cases) EXPECT_EQ(Unescape(c.in), c.out) << c.in;
}

TEST(Unescape, LastNumberIsPerCall) {
  EXPECT_EQ(Unescape("%41"), "A");
  EXPECT_EQ(Unescape("%"), "");  // the previous call's number does not carry over
}

TEST(Unescape, UnitEscapesDoNotShareTheTwoDigitLastNumber) {
  // %u0041 reads its own numbers; the final "%" still has no two-digit escape before it.
  EXPECT_EQ(Unescape("%u0041%"), "A");
  // A "%u" group's unreadable half takes the last number of its own call, which starts at 0:
  // 0x0000 here, not 0x0041.
  EXPECT_EQ(Unescape("%41%u00zz"), "A");
  EXPECT_EQ(Unescape("%41%uzz42"), "A?");  // 0x4242 (the group's own 0x42 twice), outside GBK
}

TEST(Utf16HexToText, ReadsFourDigitsPerUnitHighByteFirst) {
  const Case cases[] = {
      {"", ""},
      {"00410042", "AB"},
      {"004100000042", "A"},                // the text ends at the zero unit
      {"1", "\xA8\xA1"},                    // 0x0101: a one-digit group is both halves
      {"12", "?"},                          // 0x1212, outside GBK
      {"0041" "12", "A?"},
      {"6210", Local("成")},
      {"4E00zz", Local("一乎")},             // unreadable halves take the last number (0x4E)
      {"00zz", ""},                         // nothing read yet: 0, so a zero unit
      {"D83DDE00", "?"},                    // a surrogate pair in one call is one character
      {"0041D83D0042", "A?B"},              // a lone surrogate is a character GBK lacks
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16HexToText(c.in), c.out) << c.in;
}

// The decoding steps written out plainly, "%u" groups through Utf16HexToText, against the
// decoder's own short paths, on random texts full of escapes, broken ones included.
std::string UnescapeByTheSteps(std::string_view t) {
  std::string out;
  int last = 0;
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1; };
  for (size_t i = 0; i < t.size();) {
    if (t[i] != '%') {
      out += t[i++];
    } else if (i + 1 < t.size() && t[i + 1] == 'u') {
      out += Utf16HexToText(t.substr(i + 2, 4));
      i += 6;
    } else {
      const std::string_view g = t.substr(i + 1, 2);
      if (!g.empty() && hex(g[0]) >= 0) {
        last = hex(g[0]);
        if (g.size() == 2 && hex(g[1]) >= 0) last = last * 16 + hex(g[1]);
      }
      if ((last & 0xFF) != 0) out += static_cast<char>(last & 0xFF);
      i += 3;
    }
  }
  return out;
}

TEST(Unescape, AgreesWithTheDecodingStepsOnRandomTexts) {
  std::mt19937 rng(936);
  const std::string alphabet = "%%%uu0123456789abcdefABCDEFxyz\xB6\xD4";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const size_t len = rng() % 16;
    for (size_t k = 0; k < len; ++k) text += alphabet[rng() % alphabet.size()];
    ASSERT_EQ(Unescape(text), UnescapeByTheSteps(text)) << text;
  }
}

}  // namespace
}  // namespace rovanta
