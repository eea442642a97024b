// SubmitRating and the keep-alive against the marketplace sandbox, through the real
// HttpRequester; the sandbox's request log shows what went on the wire, byte for byte.
#include "rating/submit_rating.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QDateTime>
#include <QUrl>
#include <algorithm>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "support/rating_sandbox.h"
#include "support/sandbox_process.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::SandboxHost;
using test::SandboxRequest;
namespace target = test::SandboxTarget;

class SubmitRatingSandboxTest : public test::RatingSandboxTest {
 protected:
  int32_t Rate(const std::string& order, const std::string& reviewUtf8, std::string_view score) {
    return SubmitRating(shell, order, Local(reviewUtf8), score);
  }
  std::vector<SandboxRequest> Posts() const { return sb->RequestsTo("rate", "/remarkBuyer.jhtml"); }
  std::vector<SandboxRequest> RatingPosts() const {
    std::vector<SandboxRequest> out;
    for (auto& r : Posts())
      if (r.method == "POST") out.push_back(r);
    return out;
  }
  static std::string TokenOf(const std::string& body) {
    const std::string key = "_tb_token_=";
    if (body.rfind(key, 0) != 0) return {};
    return body.substr(key.size(), body.find('&') - key.size());
  }
};

TEST_F(SubmitRatingSandboxTest, ThreeItemOrderPostsTheFormByteForByte) {
  EXPECT_EQ(Rate("1002", "谢谢", kGoodScore), 1);
  const auto log = sb->RequestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/remarkBuyer.jhtml?tradeID=1002");
  EXPECT_EQ(log[0].body, "");
  ASSERT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].target, "/remarkBuyer.jhtml?tradeID=1002");

  const std::string token = TokenOf(log[1].body);
  ASSERT_FALSE(token.empty());
  // Nicks and the review go as UTF-8; sku, prompt and title as escapes of their GBK bytes.
  const std::string expected =
      "_tb_token_=" + token +
      "&parentTradeId=1002&raterType=1&raterUid=2200000001&ratedUid=3300000002&bizType=200&needRateNum=3"
      "&buyerNick=买家乙&sellerNick=测试卖家&event_submit_do_create_rate=true&action=rate/RateAction&good-all=on&"
      "bizOrderIds=20001&auctionId20001=600001&auctionPictUrl20001=//img.market.localhost/b1.jpg"
      "&auctionSku20001=%D1%D5%C9%AB%3A%BA%EC&prompt20001=p%201&leafCatId20001=21&rootCatId20001=2"
      "&auctionTitle20001=%BA%EC%C9%ABT%D0%F4&hiddenGoodNormalBad20001=&isTaoModouOrder20001=false"
      "&rates20001=1&rateContents20001=谢谢&"
      "bizOrderIds=20002&auctionId20002=600002&auctionPictUrl20002=//img.market.localhost/b2.jpg"
      "&auctionSku20002=L&prompt20002=&leafCatId20002=22&rootCatId20002=2"
      "&auctionTitle20002=Cup&hiddenGoodNormalBad20002=&isTaoModouOrder20002=false"
      "&rates20002=1&rateContents20002=谢谢&"
      "bizOrderIds=20003&auctionId20003=600003&auctionPictUrl20003=//img.market.localhost/b3.jpg"
      "&auctionSku20003=&prompt20003=&leafCatId20003=23&rootCatId20003=2"
      "&auctionTitle20003=Spoon&hiddenGoodNormalBad20003=&isTaoModouOrder20003=false"
      "&rates20003=1&rateContents20003=谢谢";
  EXPECT_EQ(log[1].body, expected);
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1002"});
}

TEST_F(SubmitRatingSandboxTest, PostCarriesTheNineHeadersInOrder) {
  ASSERT_EQ(Rate("1001", "好评", kGoodScore), 1);
  const auto posts = RatingPosts();
  ASSERT_EQ(posts.size(), 1u);
  const SandboxRequest& p = posts[0];
  const std::vector<std::pair<std::string, std::string>> nine = {  // all but Host
      {"Accept", "text/html, application/xhtml+xml, image/jxr, */*"},
      {"Accept-Encoding", "gzip, deflate"},
      {"Accept-Language", "en-US,en;q=0.8,zh-Hans-CN;q=0.5,zh-Hans;q=0.3"},
      {"Cache-Control", "no-cache"},
      {"Connection", "Keep-Alive"},
      {"Content-Length", std::to_string(p.body.size())},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko"},
  };
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& h : p.headers) {
    if (std::any_of(nine.begin(), nine.end(), [&](const auto& n) { return n.first == h.first; })) ours.push_back(h);
  }
  EXPECT_EQ(ours, nine);
  // curl writes the Host line first whatever the order it was set in.
  EXPECT_EQ(p.Header("Host"), sb->Host(SandboxHost::kRating));
  EXPECT_EQ(p.headers.size(), ours.size() + 2);  // with Host and the Cookie header
  // Content-Length counts the UTF-8 bytes sent, not the bytes of the local text.
  EXPECT_NE(p.body.find("rateContents1001=好评"), std::string::npos);
  EXPECT_EQ(p.body.size(), Utf8ToLocal(p.body).size() + 6);  // 好评 and the seller's nick
}

TEST_F(SubmitRatingSandboxTest, GoodAndBadRatingOfOneOrderDifferOnlyInRatesAndText) {
  // The first post is refused by the marketplace, so the same order can be posted again.
  test::SandboxFaultOptions once;
  once.times = 1;
  ASSERT_TRUE(sb->SetFault(target::kRatingPost, "error", once));
  EXPECT_EQ(Rate("1002", "好", kGoodScore), 0);
  EXPECT_EQ(Rate("1002", "差评了", kBadScore), 1);
  const auto posts = RatingPosts();
  ASSERT_EQ(posts.size(), 2u);
  std::string good = posts[0].body;
  for (const std::string k : {"20001", "20002", "20003"}) {
    const std::string from = "&rates" + k + "=1&rateContents" + k + "=好";
    const size_t at = good.find(from);
    ASSERT_NE(at, std::string::npos) << k;
    good.replace(at, from.size(), "&rates" + k + "=-1&rateContents" + k + "=差评了");
  }
  EXPECT_EQ(good, posts[1].body);
}

TEST_F(SubmitRatingSandboxTest, PostGoesToTheParentTradeIdOfTheForm) {
  EXPECT_EQ(Rate("1003", "ok", kGoodScore), 1);
  const auto log = Posts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].target, "/remarkBuyer.jhtml?tradeID=1003");
  EXPECT_EQ(log[1].target, "/remarkBuyer.jhtml?tradeID=9003");
  EXPECT_NE(log[1].body.find("&parentTradeId=9003&"), std::string::npos);
}

// "&", "+" and "%" in a review used to cut it, turn into a blank or start an escape.
TEST_F(SubmitRatingSandboxTest, ReviewWithAmpersandPlusAndPercentArrivesWhole) {
  EXPECT_EQ(Rate("1001", "好&评+100%满意", kGoodScore), 1);
  const auto posts = RatingPosts();
  ASSERT_EQ(posts.size(), 1u);
  const std::string& body = posts[0].body;
  EXPECT_EQ(body.substr(body.rfind("&rateContents1001=")), "&rateContents1001=好%26评%2B100%25满意");
  const QJsonObject state = sb->State();
  const QJsonArray ratings = state.value("ratings").toArray();
  ASSERT_EQ(ratings.size(), 1);
  const QJsonArray items = ratings[0].toObject().value("items").toArray();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].toObject().value("content").toString().toStdString(), "好&评+100%满意");
  EXPECT_EQ(items[0].toObject().value("score").toString().toStdString(), "1");
}

// The form's values are HTML text: a buyer named "A&B" stands on the page as "A&amp;B". Each
// value goes out decoded, with "&", "+" and "%" escaped where it is sent as captured, so that the
// body never splits at a buyer's "&" and the marketplace gets the names it gave.
TEST_F(SubmitRatingSandboxTest, ValuesOfTheFormGoOutUnescapedAndWhole) {
  EXPECT_EQ(Rate("1005", "好", kGoodScore), 1);
  const auto posts = RatingPosts();
  ASSERT_EQ(posts.size(), 1u);
  const std::string& body = posts[0].body;
  EXPECT_NE(body.find("&buyerNick=A%26B&sellerNick=测试卖家&"), std::string::npos) << body;
  EXPECT_NE(body.find("&auctionPictUrl1005=//img.market.localhost/e.jpg?a=1%26b=2&"), std::string::npos) << body;
  EXPECT_NE(body.find("&auctionSku1005=%3CL%3E&"), std::string::npos) << body;
  EXPECT_NE(body.find("&auctionTitle1005=Cup%20%26%20%22Saucer%22&"), std::string::npos) << body;
  EXPECT_EQ(body.find("&amp;"), std::string::npos);
  EXPECT_EQ(body.find("&quot;"), std::string::npos);
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1005"});
}

TEST_F(SubmitRatingSandboxTest, FormMissingAnyHeaderFieldPostsNothing) {
  for (const char* field : {"_tb_token_", "parentTradeId", "raterType", "raterUid", "ratedUid", "bizType",
                            "needRateNum", "buyerNick", "sellerNick", "event_submit_do_create_rate", "action"}) {
    SCOPED_TRACE(field);
    test::SandboxFaultOptions missing;
    missing.field = field;
    ASSERT_TRUE(sb->SetFault(target::kRatingForm, "missing", missing));
    EXPECT_EQ(Rate("1001", "x", kGoodScore), 0);
  }
  EXPECT_TRUE(RatingPosts().empty());
  EXPECT_EQ(Posts().size(), 11u);
  EXPECT_TRUE(sb->RatedOrders().empty());
}

TEST_F(SubmitRatingSandboxTest, FormWithoutItemsPostsTheHeadAlone) {
  test::SandboxFaultOptions missing;
  missing.field = "bizOrderIds";
  ASSERT_TRUE(sb->SetFault(target::kRatingForm, "missing", missing));
  EXPECT_EQ(Rate("1001", "x", kGoodScore), 0);  // the marketplace refuses a rating without items
  const auto posts = RatingPosts();
  ASSERT_EQ(posts.size(), 1u);
  const std::string& body = posts[0].body;
  EXPECT_EQ(body.substr(body.size() - 13), "&good-all=on&");
  EXPECT_EQ(body.find("bizOrderIds"), std::string::npos);
}

TEST_F(SubmitRatingSandboxTest, FailuresGiveZero) {
  struct Case {
    const char* name;
    const char* target;
    const char* kind;
    bool posts;
  };
  for (const Case& c : {Case{"empty form page", target::kRatingForm, "empty", false},
                        Case{"reset on the form", target::kRatingForm, "reset", false},
                        Case{"refused post", target::kRatingPost, "error", true},
                        Case{"empty reply to the post", target::kRatingPost, "empty", true}}) {
    SCOPED_TRACE(c.name);
    sb->ClearLog();
    ASSERT_TRUE(sb->SetFault(c.target, c.kind));
    EXPECT_EQ(Rate("1001", "x", kGoodScore), 0);
    EXPECT_EQ(RatingPosts().size(), c.posts ? 1u : 0u);
    sb->ClearFaults();
  }
  EXPECT_TRUE(sb->RatedOrders().empty());
}

// The marketplace takes the rating and its reply never arrives whole: the order's form, read
// back once, tells that it is rated, and the post is never sent a second time, not even by the
// transport (libcurl resends a request whose reused connection dies before the first reply byte).
TEST_F(SubmitRatingSandboxTest, ReplyLostAfterTheMarketplaceTookTheRatingIsReadBackNeverPostedTwice) {
  struct Case {
    const char* name;
    const char* kind;
  };
  for (const Case& c : {Case{"connection reset before the reply", "reset-after"},
                        Case{"reply that cannot be decoded", "gzip-corrupt"}}) {
    SCOPED_TRACE(c.name);
    sb->Reset();
    sb->LogInto(cookies);
    ASSERT_TRUE(sb->SetFault(target::kRatingPost, c.kind, test::SandboxFaultOptions().Times(1)));
    RatingFailure why = RatingFailure::kNone;
    EXPECT_EQ(SubmitRating(shell, "1001", "x", kGoodScore, &why), 1);
    EXPECT_EQ(why, RatingFailure::kReadBackRated);
    const auto log = Posts();
    ASSERT_EQ(log.size(), 3u) << "form, post, read-back";
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[2].method, "GET");
    EXPECT_EQ(log[2].target, "/remarkBuyer.jhtml?tradeID=1001");
    EXPECT_NE(log[1].connection, log[0].connection) << "the post goes out on a connection of its own";
    EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1001"});
  }
}

// The form says the order can no longer be rated: nothing is posted, and the answer says why.
TEST_F(SubmitRatingSandboxTest, FormThatSaysRatedOrClosedPostsNothing) {
  ASSERT_EQ(Rate("1001", "x", kGoodScore), 1);
  sb->ClearLog();
  RatingFailure why = RatingFailure::kNone;
  EXPECT_EQ(SubmitRating(shell, "1001", "x", kGoodScore, &why), 1);
  EXPECT_EQ(why, RatingFailure::kRatedElsewhere);

  // 1002 was dealt 4 days ago: 12 days on, its 15-day window has closed.
  const QDateTime later = QDateTime::currentDateTime().addDays(12);
  ASSERT_EQ(sb->Command("clock " + later.toString("yyyy-MM-dd HH:mm:ss").toStdString()).rfind("ok", 0), 0u);
  EXPECT_EQ(SubmitRating(shell, "1002", "x", kGoodScore, &why), 0);
  EXPECT_EQ(why, RatingFailure::kWindowClosed);
  EXPECT_TRUE(RatingPosts().empty());
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1001"});
}

TEST_F(SubmitRatingSandboxTest, LoggedOutSellerGivesZeroWithoutAPost) {
  sb->ForgetSessions();
  EXPECT_EQ(Rate("1002", "x", kGoodScore), 0);  // the form address leads to the login page
  EXPECT_TRUE(RatingPosts().empty());
}

TEST_F(SubmitRatingSandboxTest, OrderNumberThatIsNotDigitsSendsNoRequest) {
  for (const char* n : {"", "1001&tradeID=1002", "1001#x", "../1001", "1001 ", "+1001"}) {
    EXPECT_EQ(Rate(n, "x", kGoodScore), 0) << n;
  }
  EXPECT_TRUE(sb->RequestLog().empty());
}

TEST_F(SubmitRatingSandboxTest, KeepAliveSendsOneGetOfSoldItemsAndRearms) {
  On时钟1Timer(shell);
  const auto log = sb->RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].hostLabel, "trade");
  EXPECT_EQ(log[0].target, "/trade/itemlist/list_sold_items.htm");
  EXPECT_EQ(log[0].body, "");
  EXPECT_EQ(shell.main.时钟1.Interval(), 600'000);
}

TEST_F(SubmitRatingSandboxTest, BatchThroughSubmitRatingKeepsTheOrderTheMarketplaceRefused) {
  shell.globals.GeneralGoodReview = Local("欢迎光临！");
  for (const char* n : {"1003", "1002", "1001"}) shell.main.超级列表框1.InsertTop({n});
  for (int r = 0; r < 3; ++r) shell.main.超级列表框1.SetSelected(r, true);
  test::SandboxFaultOptions once;
  once.times = 1;
  ASSERT_TRUE(sb->SetFault(target::kRatingPost, "error", once));  // hits 1003, rated first
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell);
  EXPECT_EQ(sb->RatedOrders(), (std::vector<std::string>{"1002", "1001"}));
  ASSERT_EQ(shell.main.超级列表框1.RowCount(), 1);
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 0), "1003");
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("有 1 个订单评价失败，仍留在列表中。"));
}

}  // namespace
}  // namespace rovanta
