// A scripted curl session against the sandbox: the pages it serves are the ones the tool's
// patterns read, and the request log holds every request byte for byte.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "curl_session.h"
#include "support/sandbox_process.h"
#include "text/charset.h"
#include "text/form_url_encode.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/system_texts.h"
#include "text/text_between.h"
#include "text/unescape.h"

namespace rovanta::test {
namespace {

std::string Std(const QJsonValue& v) { return v.toString().toStdString(); }

// The tool's reading of an escaped page text: "\" becomes "%", then Unescape.
std::string Unescaped(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '%');
  return Unescape(s);
}

std::string OrderBlock(const std::string& body) {
  std::string block = TextBetween(body, "mainOrders", "</script>");
  return block.empty() ? TextBetween(body, "mainOrders", "</SCRIPT>") : block;
}

QJsonObject OrderState(const SandboxProcess& sb, const std::string& number) {
  for (const auto& v : sb.State().value("orders").toArray())
    if (Std(v.toObject().value("order")) == number) return v.toObject();
  return {};
}

// The rating body the tool builds from a form page (local text), as it goes on the wire.
std::string RatingBody(const std::string& formPage, const std::string& score, const std::string& reviewLocal) {
  PagePattern header(patterns::kRatingHeader);
  PagePattern item(patterns::kRatingItem);
  auto h = header.First(formPage);
  if (!h) return {};
  std::string body = "_tb_token_=" + (*h)[1] + "&parentTradeId=" + (*h)[2] + "&raterType=" + (*h)[3] + "&raterUid=" + (*h)[4] +
                     "&ratedUid=" + (*h)[5] + "&bizType=" + (*h)[6] + "&needRateNum=" + (*h)[7] + "&buyerNick=" + (*h)[8] +
                     "&sellerNick=" + (*h)[9] + "&event_submit_do_create_rate=" + (*h)[10] + "&action=" + (*h)[11] +
                     "&good-all=on&";
  auto items = item.All(formPage);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& m = items[i];
    const std::string& k = m[1];
    body += "bizOrderIds=" + k + "&auctionId" + k + "=" + m[2] + "&auctionPictUrl" + k + "=" + m[3] + "&auctionSku" + k + "=" +
            FormUrlEncode(m[4]) + "&prompt" + k + "=" + FormUrlEncode(m[5]) + "&leafCatId" + k + "=" + m[6] + "&rootCatId" + k +
            "=" + m[7] + "&auctionTitle" + k + "=" + FormUrlEncode(m[8]) + "&hiddenGoodNormalBad" + k + "=" + m[9] +
            "&isTaoModouOrder" + k + "=" + m[10] + "&rates" + k + "=" + score + "&rateContents" + k + "=" + reviewLocal;
    if (i + 1 < items.size()) body += "&";
  }
  return LocalToUtf8(body);
}

std::vector<std::string> RatingPostArgs(const SandboxProcess& sb, const std::string& bodyFile, size_t length,
                                        const std::string& tradeId) {
  return {"-i", "--compressed", "-H", "Accept: text/html, application/xhtml+xml, image/jxr, */*", "-H",
          "Accept-Encoding: gzip, deflate", "-H", "Accept-Language: en-US,en;q=0.8,zh-Hans-CN;q=0.5,zh-Hans;q=0.3", "-H",
          "Cache-Control: no-cache", "-H", "Connection: Keep-Alive", "-H", "Content-Length: " + std::to_string(length), "-H",
          "Content-Type: application/x-www-form-urlencoded", "-H", "Host: " + sb.Host(SandboxHost::kRating), "-H",
          "User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko", "--data-binary",
          "@" + bodyFile, sb.Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + tradeId)};
}

TEST(SandboxSession, ServesTheLoginPageOverHttpsToCurlWithItsOwnCa) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  CurlResult r = curl.Run({"-i", sb->Url(SandboxHost::kLogin, "/member/login.jhtml")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.Status(), 200);
  EXPECT_NE(r.Body().find("id=\"J_Quick2Static\""), std::string::npos);
  EXPECT_NE(r.Body().find("name=\"TPL_password\""), std::string::npos);

  // Only the sandbox's CA vouches for it.
  CurlResult untrusted = curl.Run({"--cacert", "/etc/ssl/certs/ca-certificates.crt", sb->Url(SandboxHost::kLogin, "/member/login.jhtml")});
  EXPECT_EQ(untrusted.exitCode, 60) << untrusted.err;

  std::ifstream ini(sb->EndpointsIni());
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("login=" + sb->Host(SandboxHost::kLogin) + "\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("error=" + sb->Host(SandboxHost::kError) + "\n"), std::string::npos);
  EXPECT_NE(text.str().find("cookie_domain=market.localhost\n"), std::string::npos);
  EXPECT_NE(text.str().find("ca_file=" + sb->CaFile() + "\n"), std::string::npos);
}

TEST(SandboxSession, ScriptedSessionGetsThePagesTheToolsPatternsRead) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  const std::string nickLocal = Utf8ToLocal(sb->SellerNick());

  // Home page without a login: off to the login page.
  CurlResult home0 = curl.Run({"-i", sb->Url(SandboxHost::kHome, "/my_taobao.htm")});
  EXPECT_EQ(home0.Status(), 302);
  EXPECT_NE(home0.Head().find("Location: " + sb->Url(SandboxHost::kLogin, "/member/login.jhtml")), std::string::npos);

  ASSERT_TRUE(curl.LogIn());
  {
    // Login cookies for the cookie domain: HttpOnly and not, Secure and not.
    std::ifstream jar(curl.Jar());
    std::stringstream s;
    s << jar.rdbuf();
    EXPECT_NE(s.str().find("#HttpOnly_.market.localhost\tTRUE\t/\tTRUE\t0\tcookie2\t"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("#HttpOnly_.market.localhost\tTRUE\t/\tFALSE\t0\tt\t"), std::string::npos);
    EXPECT_NE(s.str().find("\n.market.localhost\tTRUE\t/\tTRUE\t0\t_tb_token_\t"), std::string::npos);
    EXPECT_NE(s.str().find("\n.market.localhost\tTRUE\t/\tFALSE\t0\ttracknick\t"), std::string::npos);
  }

  // Home page: GBK, and the profile pattern finds the account name and user id.
  CurlResult home = curl.Run({"-i", sb->Url(SandboxHost::kHome, "/my_taobao.htm")});
  ASSERT_EQ(home.Status(), 200);
  EXPECT_NE(home.Head().find("Content-Type: text/html; charset=gbk"), std::string::npos);
  auto profile = PagePattern(Local(txt::kProfilePattern)).First(home.Body());
  ASSERT_TRUE(profile);
  EXPECT_EQ((*profile)[2], nickLocal);
  EXPECT_EQ((*profile)[3], sb->SellerUserId());
  EXPECT_EQ((*profile)[1].rfind(sb->Host(SandboxHost::kAvatar) + "/avatar/getAvatar.do?userId=" + sb->SellerUserId(), 0), 0u);

  // Sold items, page by page: 15 a page until the last, the page number in the block.
  PagePattern order(patterns::kOrder);
  PagePattern currentPage(patterns::kCurrentPage);
  QJsonArray orders = sb->State().value("orders").toArray();
  std::set<std::string> seen;
  int buyerRated = 0;
  std::string firstUnrated;
  for (int page = 1;; ++page) {
    CurlResult q = curl.Query(page);
    ASSERT_EQ(q.Status(), 200);
    std::string block = OrderBlock(q.Body());
    ASSERT_FALSE(block.empty()) << "page " << page;
    auto matches = order.All(block);
    auto pageMatch = currentPage.First(block);
    ASSERT_TRUE(pageMatch);
    EXPECT_EQ((*pageMatch)[1], std::to_string(page));
    for (const auto& m : matches) {
      EXPECT_TRUE(seen.insert(m[2]).second) << "order twice: " << m[2];
      QJsonObject st = OrderState(*sb, m[2]);
      ASSERT_FALSE(st.isEmpty()) << m[2];
      EXPECT_EQ(Unescaped(m[1]), Utf8ToLocal(Std(st.value("buyer"))));
      bool rated = Unescaped(m[3]) == Local(txt::kBuyerHasRated);
      EXPECT_EQ(rated, st.value("buyerRated").toBool()) << m[2];
      buyerRated += rated;
      if (!rated && firstUnrated.empty()) firstUnrated = m[2];
    }
    if (matches.size() < 15) break;
    ASSERT_EQ(matches.size(), 15u);
    ASSERT_LT(page, 10);
  }
  EXPECT_EQ(seen.size(), size_t(orders.size()));
  EXPECT_GT(buyerRated, 0);
  ASSERT_FALSE(firstUnrated.empty());

  // Detail page: the deal-time pattern reads the seeded deal time.
  CurlResult detail = curl.Run({"-i", sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm?bizOrderId=" + firstUnrated)});
  auto deal = PagePattern(patterns::kDealTime).First(detail.Body());
  ASSERT_TRUE(deal) << detail.out.substr(0, 2000);
  EXPECT_EQ((*deal)[1], Std(OrderState(*sb, firstUnrated).value("dealTime")));

  // Rating form: header fields and one item group per item.
  CurlResult form = curl.Run({"-i", sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + firstUnrated)});
  ASSERT_EQ(form.Status(), 200);
  EXPECT_NE(form.Head().find("charset=gbk"), std::string::npos);
  auto header = PagePattern(patterns::kRatingHeader).First(form.Body());
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[2], Std(OrderState(*sb, firstUnrated).value("parentTradeId")));
  EXPECT_EQ((*header)[4], sb->SellerUserId());
  EXPECT_EQ((*header)[9], nickLocal);
  size_t itemCount = size_t(OrderState(*sb, firstUnrated).value("items").toArray().size());
  EXPECT_EQ(PagePattern(patterns::kRatingItem).Count(form.Body()), itemCount);
  EXPECT_EQ((*header)[7], std::to_string(itemCount));

  // The rating post as the tool sends it: success page in UTF-8, gzip-compressed.
  const std::string review = Utf8ToLocal("欢迎光临！");
  std::string body = RatingBody(form.Body(), "1", review);
  std::string bodyFile = curl.BodyFile(body);
  CurlResult post = curl.Run(RatingPostArgs(*sb, bodyFile, body.size(), (*header)[2]));
  ASSERT_EQ(post.exitCode, 0) << post.err;
  EXPECT_NE(post.Head().find("Content-Encoding: gzip"), std::string::npos) << post.Head();
  EXPECT_NE(post.Body().find(std::string(txt::kRatingSuccess)), std::string::npos) << post.Body();
  ASSERT_EQ(sb->RatedOrders(), std::vector<std::string>{firstUnrated});
  QJsonArray ratedItems = sb->State().value("ratings").toArray()[0].toObject().value("items").toArray();
  ASSERT_EQ(size_t(ratedItems.size()), itemCount);
  EXPECT_EQ(Std(ratedItems[0].toObject().value("score")), "1");
  EXPECT_EQ(Std(ratedItems[0].toObject().value("content")), "欢迎光临！");

  // The rated order has left the query.
  CurlResult again = curl.Query(1);
  EXPECT_EQ(again.Body().find("biz_order_id=" + firstUnrated + "&"), std::string::npos);

  // The log: every request of the session, in order, with its exact body.
  auto log = sb->RequestLog();
  std::vector<std::string> seenPaths;
  for (const auto& r : log) seenPaths.push_back(r.method + " " + r.hostLabel + r.path);
  ASSERT_GE(seenPaths.size(), 8u);
  EXPECT_EQ(seenPaths[0], "GET www/my_taobao.htm");
  EXPECT_EQ(seenPaths[1], "POST login/member/login.jhtml");
  EXPECT_EQ(seenPaths[2], "GET www/my_taobao.htm");
  EXPECT_EQ(seenPaths[3], "POST trade/trade/itemlist/list_sold_items.htm");
  auto posts = sb->RequestsTo("rate", "/remarkBuyer.jhtml");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].method, "GET");
  EXPECT_EQ(posts[1].method, "POST");
  EXPECT_EQ(posts[1].body, body);
  EXPECT_EQ(posts[1].query, "tradeID=" + (*header)[2]);
  EXPECT_EQ(posts[1].Header("Accept-Language"), "en-US,en;q=0.8,zh-Hans-CN;q=0.5,zh-Hans;q=0.3");
  EXPECT_EQ(posts[1].Header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(posts[1].Cookie("_tb_token_"), (*header)[1]);
  auto queries = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries[0].body, curl.QueryBody(1));
  EXPECT_EQ(queries[0].query, "ommentStatus=I_HAS_NOT_COMMENT");
  EXPECT_EQ(queries[1].body, curl.QueryBody(2));
}

TEST(SandboxSession, RatingPostGoesToTheParentTradeIdOfTheForm) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  std::string number, parent;
  for (const auto& v : sb->State().value("orders").toArray()) {
    QJsonObject o = v.toObject();
    if (o.value("order") != o.value("parentTradeId")) {
      number = Std(o.value("order"));
      parent = Std(o.value("parentTradeId"));
    }
  }
  ASSERT_FALSE(number.empty()) << "the default seed has an order whose parentTradeId differs";
  CurlResult form = curl.Run({sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + number)});
  std::string body = RatingBody(form.out, "-1", Utf8ToLocal("互相的！"));
  ASSERT_FALSE(body.empty());

  // The order number is not where the post goes.
  CurlResult wrong = curl.Run(RatingPostArgs(*sb, curl.BodyFile(body), body.size(), number));
  EXPECT_EQ(wrong.Body().find(std::string(txt::kRatingSuccess)), std::string::npos);
  CurlResult right = curl.Run(RatingPostArgs(*sb, curl.BodyFile(body), body.size(), parent));
  EXPECT_NE(right.Body().find(std::string(txt::kRatingSuccess)), std::string::npos) << right.Body();
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{number});
}

TEST(SandboxSession, RatingPostWithMissingOrWrongFieldsGetsAPageWithoutTheSuccessText) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  std::string number;
  for (const auto& v : sb->State().value("orders").toArray())
    if (v.toObject().value("items").toArray().size() == 2) number = Std(v.toObject().value("order"));
  ASSERT_FALSE(number.empty());
  CurlResult form = curl.Run({sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + number)});
  const std::string good = RatingBody(form.out, "1", "ok");
  ASSERT_FALSE(good.empty());
  auto cut = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t p = s.find(from);
    return p == std::string::npos ? std::string("not-found") : s.replace(p, from.size(), to);
  };
  const std::string head = good.substr(0, good.find("&good-all=on&") + 13);
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"no token", cut("_tb_token_=", "_tb_tokenX=")},
      {"wrong token", cut("_tb_token_=", "_tb_token_=0")},
      {"wrong seller", cut("&sellerNick=", "&sellerNick=x")},
      {"score out of range", cut("=1&rateContents", "=2&rateContents")},
      {"an item left out", good.substr(0, good.rfind("&bizOrderIds="))},
      {"head only", head},
      {"empty body", ""},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.body, "not-found") << c.name;
    CurlResult r = curl.Run(RatingPostArgs(*sb, curl.BodyFile(c.body), c.body.size(), number));
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_FALSE(r.Body().empty()) << c.name;
    EXPECT_EQ(r.Body().find(std::string(txt::kRatingSuccess)), std::string::npos) << c.name;
  }
  EXPECT_TRUE(sb->RatedOrders().empty());
  CurlResult ok = curl.Run(RatingPostArgs(*sb, curl.BodyFile(good), good.size(), number));
  EXPECT_NE(ok.Body().find(std::string(txt::kRatingSuccess)), std::string::npos);
  // Once rated, the same post fails.
  CurlResult twice = curl.Run(RatingPostArgs(*sb, curl.BodyFile(good), good.size(), number));
  EXPECT_EQ(twice.Body().find(std::string(txt::kRatingSuccess)), std::string::npos);
}

}  // namespace
}  // namespace rovanta::test
