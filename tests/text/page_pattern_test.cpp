#include "text/page_pattern.h"

#include <gtest/gtest.h>

#include <chrono>

#include "text/page_patterns.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using Captures = std::vector<std::string>;

std::vector<Captures> AllCaptures(const PagePattern& p, std::string_view text) {
  std::vector<Captures> out;
  for (auto& m : p.All(text)) out.push_back(m.captures);
  return out;
}

TEST(PagePatterns, AreTheProgramsPatternsByteForByte) {
  EXPECT_EQ(patterns::kRatingHeader.size(), 393u);
  EXPECT_EQ(patterns::kRatingItem.size(), 410u);
  for (std::string_view p : {patterns::kOrder, patterns::kCurrentPage, patterns::kDealTime, patterns::kRatingHeader,
                             patterns::kRatingItem}) {
    EXPECT_TRUE(PagePattern(p).IsValid()) << p;
  }
  EXPECT_TRUE(PagePattern(Local(patterns::kProfile)).IsValid());
}

TEST(PagePattern, OrderPatternTakesEveryWholeOrderAndIgnoresTrailingHalfOrders) {
  const std::string block =
      R"(x userID=%u4E70%u5BB6&a=1&biz_order_id=1001&q=2 "style\":\"t16\",\"text\":\"%u5BF9\" y)"
      R"( userID=bob&biz_order_id=1002& "style\":\"t16\",\"text\":\"\")"
      R"( userID=half&biz_order_id=1003&  userID=half2&biz_order_id=1004&)";
  const PagePattern p(patterns::kOrder);
  EXPECT_EQ(AllCaptures(p, block),
            (std::vector<Captures>{
                {R"(userID=%u4E70%u5BB6&a=1&biz_order_id=1001&q=2 "style\":\"t16\",\"text\":\"%u5BF9\")", "%u4E70%u5BB6",
                 "1001", R"(%u5BF9\)"},
                {R"(userID=bob&biz_order_id=1002& "style\":\"t16\",\"text\":\"\")", "bob", "1002", R"(\)"}}));
  EXPECT_EQ(p.Count(block), 2u);
}

TEST(PagePattern, PageAndDealTimePatternsTakeTheirValues) {
  EXPECT_EQ(PagePattern(patterns::kCurrentPage).First(R"({"page":{"currentPage"  :  "x":3,"total":9}})")->captures,
            (Captures{R"(currentPage"  :  "x":3,)", "3"}));
  const std::string detail =
      R"(var data = "{\"label\":\"\u6210\u4EA4\u65F6\u95F4:\",\"value\":\"2017-05-01 12:00:00\"}";)";
  const auto m = PagePattern(patterns::kDealTime).First(detail);
  ASSERT_TRUE(m);
  EXPECT_EQ((*m)[1], "2017-05-01 12:00:00");
  EXPECT_FALSE(PagePattern(patterns::kDealTime).First(R"(\u6210\u4EA4\u65F6\u95F4 "value":"2017")"));
}

TEST(PagePattern, ProfilePatternMatchesLocalTextAcrossLines) {
  const std::string page = Local("<a>编辑资料</span>\r\n<img src=\"//img.example/a.jpg\">\n"
                                 "<input value=\"卖家\">\r\n<input value=\"12345\">");
  const auto m = PagePattern(Local(patterns::kProfile)).First(page);
  ASSERT_TRUE(m);
  EXPECT_EQ((*m)[1], "img.example/a.jpg");
  EXPECT_EQ((*m)[2], Local("卖家"));
  EXPECT_EQ((*m)[3], "12345");
}

std::string RatingHeader(bool withAction) {
  std::string s =
      "<input name='_tb_token_' type='hidden' value='tok'>\r\n"
      "<input name=\"parentTradeId\" value=\"900\">\r\n<input name=\"raterType\" value=\"1\">\n"
      "<input name=\"raterUid\" value=\"11\"><input name=\"ratedUid\" value=\"22\">"
      "<input name=\"bizType\" value=\"200\"><input name=\"needRateNum\" value=\"1\">"
      "<input name=\"buyerNick\" value=\"b\"><input name=\"sellerNick\" value=\"s\">"
      "<input name=\"event_submit_do_create_rate\" value=\"true\">";
  if (withAction) s += "\r\n<input name=\"action\" value=\"rate/RateAction\">";
  return s;
}

TEST(PagePattern, RatingHeaderPatternReadsElevenFieldsOnSeparateLines) {
  const auto m = PagePattern(patterns::kRatingHeader).First(RatingHeader(true));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->captures, (Captures{m->captures[0], "tok", "900", "1", "11", "22", "200", "1", "b", "s", "true",
                                   "rate/RateAction"}));
  EXPECT_FALSE(PagePattern(patterns::kRatingHeader).First(RatingHeader(false)));
}

TEST(PagePattern, RatingItemPatternTakesSuffixedFieldNames) {
  std::string page;
  for (const char* k : {"7001", "7002"}) {
    page += std::string("<input name=\"bizOrderIds\" value=\"") + k + "\">";
    for (const char* f : {"auctionId", "auctionPictUrl", "auctionSku", "prompt", "leafCatId", "rootCatId",
                          "auctionTitle", "hiddenGoodNormalBad", "isTaoModouOrder", "rates"}) {
      page += std::string("\n<input name=\"") + f + k + "\" value=\"" + f + "-" + k + "\">";
    }
  }
  page += "<input name=\"bizOrderIds\" value=\"7003\"><input name=\"auctionId7003\" value=\"x\">";
  const auto all = PagePattern(patterns::kRatingItem).All(page);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1][1], "7002");
  EXPECT_EQ(all[1][8], "auctionTitle-7002");
  EXPECT_EQ(all[1][11], "rates-7002");
}

TEST(PagePattern, DotMatchesEveryByteAndLettersKeepTheirCase) {
  const std::string text("a\rb a\nb a\0b aXb AYb", 19);
  EXPECT_EQ(PagePattern("a.b").Count(text), 4u);
  EXPECT_EQ(PagePattern("A.b").Count(text), 1u);
  EXPECT_EQ(PagePattern("a(.*?)b").All("a\r\nb")[0][1], "\r\n");
}

TEST(PagePattern, OtherPatternsGoThroughTheRegexEngine) {
  EXPECT_EQ(AllCaptures(PagePattern("n([0-9]+)"), "n12 n n3"), (std::vector<Captures>{{"n12", "12"}, {"n3", "3"}}));
  // An empty match moves the search on by one byte.
  EXPECT_EQ(PagePattern("x*").Count("ab"), 3u);
  EXPECT_EQ(PagePattern("").Count("ab"), 3u);
  EXPECT_EQ(PagePattern(".*?").Count(""), 1u);
  // A group that takes no part gives an empty capture.
  EXPECT_EQ(PagePattern("a(b)?(c)").First("ac")->captures, (Captures{"ac", "", "c"}));
}

TEST(PagePattern, InvalidPatternNeverMatchesAndNeverThrows) {
  for (const char* bad : {"(", "a(.*?", "[a", "a{2,1}", "\\", "*a"}) {
    const PagePattern p(bad);
    EXPECT_FALSE(p.IsValid()) << bad;
    EXPECT_FALSE(p.First("a(b"));
    EXPECT_TRUE(p.All("a(b").empty());
    EXPECT_EQ(p.Count("a(b"), 0u);
  }
}

TEST(PagePattern, EngineThatGivesUpReportsNoMatchInsteadOfThrowing) {
  const std::string text(64, 'x');
  const PagePattern p("(x+x+)+y");
  ASSERT_TRUE(p.IsValid());
  EXPECT_FALSE(p.First(text));
  EXPECT_TRUE(p.All(text).empty());
}

TEST(PagePattern, MovedPatternStillWorksAndMovedFromIsInvalid) {
  PagePattern a("a(.*?)c");
  PagePattern b(std::move(a));
  EXPECT_EQ(b.First("abc")->captures[1], "b");
  EXPECT_FALSE(a.IsValid());  // NOLINT(bugprone-use-after-move): defined as invalid
  EXPECT_FALSE(a.First("abc"));
}

// Pages shaped the way plain backtracking found hardest: every field but the last, many times.
TEST(PagePattern, StaysLinearOnAMegabytePageLackingItsLastField) {
  std::string page;
  while (page.size() < (1u << 20)) page += RatingHeader(false) + "\n";
  std::string orders;
  while (orders.size() < (1u << 20)) orders += R"(userID=u&biz_order_id=1& "style\":\"t1)";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PagePattern(patterns::kRatingHeader).First(page));
  EXPECT_EQ(PagePattern(patterns::kRatingItem).Count(page), 0u);
  EXPECT_EQ(PagePattern(patterns::kOrder).Count(orders), 0u);
  // Generous for a slow CI machine; the matcher needs a few milliseconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace rovanta
