// The page-pattern helper against plain Boost.Regex on inputs small enough for Boost to finish.
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <optional>
#include <random>

#include "support/boost_reference.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"

namespace rovanta {
namespace {

using Captures = std::vector<std::string>;

std::optional<std::vector<Captures>> BoostAll(std::string_view pattern, std::string_view text) {
  try {
    const boost::regex re(pattern.begin(), pattern.end(), boost::regex::perl | boost::regex::mod_s);
    return test::BoostAllMatches(re, text);
  } catch (...) {
    return std::nullopt;  // a pattern Boost cannot compile
  }
}

std::vector<Captures> HelperAll(std::string_view pattern, std::string_view text) {
  std::vector<Captures> out;
  for (auto& m : PagePattern(pattern).All(text)) out.push_back(m.captures);
  return out;
}

// Compares where Boost finishes; returns whether it did.
bool ExpectSame(std::string_view pattern, std::string_view text) {
  const auto boost = BoostAll(pattern, text);
  if (!boost) return false;
  const auto& expected = *boost;
  const PagePattern p(pattern);
  EXPECT_EQ(HelperAll(pattern, text), expected) << "pattern " << pattern << "\ntext " << text;
  EXPECT_EQ(p.Count(text), expected.size()) << pattern;
  const auto first = p.First(text);
  EXPECT_EQ(first.has_value(), !expected.empty()) << pattern;
  if (first && !expected.empty()) {
    EXPECT_EQ(first->captures, expected.front()) << pattern;
  }
  return true;
}

TEST(PagePatternDifferential, TableOfShapesMatchesBoost) {
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"a.*?b", "xaxxbab"},
      {"a(.*?)b(.*?)c", "aabbcc abc ab"},
      {"(.*?)b", "aab ab b"},
      {"a(.*?)", "aaa"},
      {"(.*?)", "ab"},
      {".*?", ""},
      {"a(.*?)(.*?)b", "axxb"},
      {"a.*?.*?b", "ab"},
      {"aa.*?aa", "aaaaaa"},
      {"a.a.*?b.b", "aaa bab bxb a.a b.b"},
      {"..", "abcde"},
      {"x\\\\y(.*?)\\\\", "x\\y1\\2\\"},
      {"\\\"(.*?)\\\"", "say \"hi\" and \"bye\""},
      {"\\.(.*?)\\.", "a.b.c.d"},
      {"a\\-b\\/c", "a-b/c"},
      {"\"\\\\u6210(.*?)\\\\\"", "\"\\u6210 x\\\" \\\""},
      {"ab", "ababab"},
      {"aba", "ababababa"},
      {"", "abc"},
  };
  for (const auto& c : cases) EXPECT_TRUE(ExpectSame(c.pattern, c.text)) << c.pattern;
}

TEST(PagePatternDifferential, ProgramPatternsMatchBoostOnSmallPages) {
  const std::string orders =
      R"(userID=a&biz_order_id=1&"style\":\"t16\",\"text\":\"x\"userID=b&userID=c&biz_order_id=2&)"
      R"(&"style\":\"t16\",\"text\":\"\" style":"t16","text":"y" userID=d&biz_order_id=3&)";
  EXPECT_TRUE(ExpectSame(patterns::kOrder, orders));
  EXPECT_TRUE(ExpectSame(patterns::kCurrentPage, R"("currentPage":1, "currentPage":"2":3,4, currentPage":)"));
  EXPECT_TRUE(ExpectSame(patterns::kDealTime, R"(\"\u6210\u4EA4\u65F6\u95F4:\",\"value\":\"2017-05-01 12:00:00\" \")"));
}

// Random patterns of literal segments (with wildcards and escapes) joined by lazy gaps, over a
// small alphabet so that segments occur often, overlap and repeat.
TEST(PagePatternDifferential, RandomGapPatternsMatchBoost) {
  std::mt19937 rng(20170501);
  const std::string alphabet = "ab\"\\\n";
  int compared = 0;
  const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 4000; ++round) {
    std::string pattern;
    if (pick(4) == 0) pattern += pick(2) ? "(.*?)" : ".*?";
    const size_t segments = 1 + pick(4);
    for (size_t s = 0; s < segments; ++s) {
      if (s > 0) pattern += pick(2) ? "(.*?)" : ".*?";
      const size_t len = pick(4);
      for (size_t k = 0; k < len; ++k) {
        const size_t c = pick(alphabet.size() + 1);
        if (c == alphabet.size()) {
          pattern += '.';
        } else if (alphabet[c] == '\\' || alphabet[c] == '"') {
          pattern += '\\';
          pattern += alphabet[c];
        } else {
          pattern += alphabet[c];
        }
      }
    }
    if (pick(4) == 0) pattern += pick(2) ? "(.*?)" : ".*?";
    std::string text;
    const size_t textLen = pick(4) == 0 ? pick(200) : pick(30);
    for (size_t k = 0; k < textLen; ++k) text += alphabet[pick(alphabet.size())];
    compared += ExpectSame(pattern, text);
    if (HasFailure()) return;
  }
  EXPECT_GT(compared, 3900);  // Boost gives up on only a few
}

// The program's own patterns on texts stitched together from their fields, whole and broken,
// with noise between: whole orders, half-orders, fields out of order.
TEST(PagePatternDifferential, ProgramPatternsMatchBoostOnStitchedPages) {
  std::mt19937 rng(15);
  const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::vector<std::pair<std::string_view, std::vector<std::string>>> cases = {
      {patterns::kOrder,
       {"userID=", "u1", "&", "biz_order_id=", "42", R"("style\":\"t16\",\"text\":\")", R"(\")", "\"", "x", "\n"}},
      {patterns::kCurrentPage, {"currentPage", "\":", "3", ",", " ", "\""}},
      {patterns::kDealTime,
       {R"("\\u6210\\u4EA4\\u65F6\\u95F4:\\",\\"value\\":\\")", "2017-05-01", R"(\\")", "\\", "\"", "v"}},
      {patterns::kRatingItem,
       {"name=\"bizOrderIds\" value=\"", "name=\"auctionId1\" value=\"", "name=\"auctionPictUrl1\" value=\"",
        "name=\"auctionSku1\" value=\"", "name=\"prompt1\" value=\"", "name=\"leafCatId1\" value=\"",
        "name=\"rootCatId1\" value=\"", "name=\"auctionTitle1\" value=\"", "name=\"hiddenGoodNormalBad1\" value=\"",
        "name=\"isTaoModouOrder1\" value=\"", "name=\"rates1\" value=\"", "7\"", "\r\n"}},
  };
  for (const auto& [pattern, pieces] : cases) {
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
      std::string text;
      const size_t count = pick(24);
      for (size_t k = 0; k < count; ++k) {
        // Mostly in the pattern's own order, so that whole matches occur as well as broken ones.
        const size_t at = pick(3) == 0 ? pick(pieces.size()) : k % pieces.size();
        text += pieces[at];
      }
      compared += ExpectSame(pattern, text);
      if (HasFailure()) return;
    }
    EXPECT_GT(compared, 150) << pattern;  // Boost gives up on only a few
  }
}

}  // namespace
}  // namespace rovanta
