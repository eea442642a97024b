// Pages that try to make the tool touch files outside its directory, carry page text into an
// address, or run for ever: account names with "/" and "..", order numbers that are not
// numbers, captures of 1 MB, thousands of half-orders.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "account/account_profile.h"
#include "account/avatar_icon.h"
#include "orders/rating_deadlines.h"
#include "support/listed_orders.h"
#include "support/sold_items_pages.h"
#include "orders/sold_orders.h"
#include "rating/rating_commands.h"
#include "rating/submit_rating.h"
#include "support/reliability_fixture.h"
#include "support/list_columns.h"
#include "support/local_servers.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/page_patterns.h"

namespace rovanta::test {
namespace {

namespace fs = std::filesystem;

// Every path below `root`, relative to it, sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    out.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The home page's profile block, in the form the profile pattern reads (local texts).
std::string ProfilePage(std::string_view avatarSrc, std::string_view nick, std::string_view userId) {
  std::string page = "<html><body><div class=\"s-name\"><a href=\"#\"><span>" + Local("编辑资料") +
                     "</span></a><img src=\"//";
  page.append(avatarSrc).append("\"></div><input type=\"hidden\" value=\"");
  page.append(nick).append("\"><input type=\"hidden\" value=\"");
  page.append(userId).append("\"></body></html>");
  return page;
}

// A program directory inside a directory of its own, so that anything written beside it shows.
class ContainedProgramDir {
 public:
  ContainedProgramDir() : program(outer.File("program")) { fs::create_directory(program); }
  // Nothing anywhere under the outer directory but the program directory and `inside` in it.
  void ExpectOnly(std::vector<std::string> inside) const {
    std::vector<std::string> expected{"program"};
    for (auto& f : inside) expected.push_back("program/" + f);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(outer.path()), expected);
  }
  TempDir outer;
  std::string program;
};

// ---- Account names ------------------------------------------------------------------------------

// The account name comes from the home page and names the account's files. One that would leave
// the program directory, or that no file name can hold, touches no file; the defaults apply in
// memory and the login goes on.
TEST(HostileAccountName, NamesThatLeaveTheDirectoryOrCannotNameAFileTouchNoFile) {
  const std::string escaping = "../../rovanta-escaped-" + std::to_string(::getpid());
  const std::vector<std::string> nicks = {
      "../evil", "a/b", "..", ".", "a\\b", std::string("nul\0x", 5), "/tmp/rovanta-abs", escaping,
      std::string(300, 'n'), Local("卖家") + "/" + Local("小铺"),
  };
  for (const std::string& nick : nicks) {
    SCOPED_TRACE(nick);
    ContainedProgramDir dir;
    Shell shell;
    shell.programDir = dir.program;
    ScriptedBrowser browser;
    shell.services.超文本浏览框1 = &browser;

    const Stopwatch w;
    ReadAccountProfile(shell, ProfilePage("avatar/a.png", nick, "2206500000001"));
    EXPECT_LE(w.ElapsedMs(), kSlackMs);

    EXPECT_EQ(shell.globals.SellerNick, nick);
    EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
    EXPECT_EQ(shell.globals.GeneralBadReview, Local(txt::kDefaultBadReview));
    EXPECT_EQ(shell.globals.AutoRateDays, kDefaultAutoRateDays);
    EXPECT_EQ(shell.main.window.Title(), shell.globals.SellerNick);
    dir.ExpectOnly({});
    // A name that climbs two levels would land beside the temporary directory.
    EXPECT_FALSE(fs::exists(fs::path(dir.outer.path()).parent_path() /
                            ("rovanta-escaped-" + std::to_string(::getpid()) + "_" + std::string("好评 .TXT"))));
  }
  EXPECT_FALSE(fs::exists("/tmp/rovanta-abs_好评 .TXT"));
}

// The same through the sandbox: its home page names the seller "../逃逸"; the whole login runs
// (profile, avatar, query, deadlines) and nothing is written outside the program directory.
class HostileSellerTest : public MarketShellTest {};

TEST_F(HostileSellerTest, SandboxSellerNamedDotDotSlashWritesNothingOutside) {
  TempDir seedDir;
  {
    std::ifstream in(std::string(kDataDir) + "/reliability/seed.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QJsonObject seed = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    QJsonObject seller = seed.value("seller").toObject();
    seller["nick"] = QString::fromUtf8("../逃逸");
    seed["seller"] = seller;
    TempDir::Write(seedDir.File("seed.json"), QJsonDocument(seed).toJson().toStdString());
  }
  ContainedProgramDir dir;
  StartSandbox(seedDir.File("seed.json"));
  ASSERT_FALSE(HasFatalFailure());
  shell.programDir = dir.program;
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  const std::string home = HomePage();

  const Stopwatch w;
  ReadAccountProfile(shell, home);
  EXPECT_LE(w.ElapsedMs(), kSlackMs);

  EXPECT_EQ(shell.globals.SellerNick, Local("../逃逸"));
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  EXPECT_GT(shell.main.超级列表框1.RowCount(), 0);
  EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
  dir.ExpectOnly({});
}

// ---- Order numbers --------------------------------------------------------------------------------

const std::vector<std::string> kHostileOrderNumbers = {
    "7100000000000000002&tradeID=666", "7100000000000000003#x", "7100000000000000004/../../myRate.htm",
    "7100000000000000005 6",           "71000000000000O0006",   "abc",
    "%37100000000000000007",           "",
};

// Page text that must never reach an address.
const std::vector<std::string> kInjected = {"&tradeID=666", "#", "/..", " ", "%20", "O0006", "abc", "%3"};

std::vector<std::string> SortedColumn(const OrderList& list, int column) {
  std::vector<std::string> out = Column(list, column);
  std::sort(out.begin(), out.end());
  return out;
}

void ExpectNoInjectedText(const std::vector<SandboxRequest>& log) {
  for (const auto& r : log) {
    for (const auto& bad : kInjected) EXPECT_EQ(r.target.find(bad), std::string::npos) << r.target;
  }
}

class HostileOrdersTest : public MarketShellTest {
 protected:
  void SetUp() override { StartSandbox(std::string(kDataDir) + "/reliability/seed.json"); }
};

// A sold-items page whose order numbers are not numbers: only the real one is listed, and the
// deadline reader asks the marketplace for that one alone.
TEST_F(HostileOrdersTest, OrderNumbersThatAreNotDigitsNeverReachAnAddress) {
  std::vector<PageOrder> orders;
  for (const auto& n : kHostileOrderNumbers) orders.push_back({n, "evil", std::string(kEscapedAwaitingRating)});
  orders.push_back({"7100000000000000001", "buyer", std::string(kEscapedAwaitingRating)});
  orders.push_back({"7100000000000000009&x=1", "buyer", std::string(kEscapedBuyerHasRated)});
  const std::string page = SoldItemsPageText(orders, 1);

  const Stopwatch w;
  QuerySoldOrdersWith(shell, 1, [&](int32_t) { return page; });
  EXPECT_LE(w.ElapsedMs(), BoundMs(1));

  // The order pattern ends an order number at the page's "&", so "...0002&tradeID=666" reads as
  // ...0002; every other one is left out.
  const OrderList& list = shell.main.超级列表框1;
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(SortedColumn(list, 0), (std::vector<std::string>{"7100000000000000001", "7100000000000000002"}));
  EXPECT_FALSE(list.Text(0, 2).empty());  // the deal times were read
  EXPECT_FALSE(list.Text(1, 2).empty());
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 1);  // "...0009&x=1" reads as ...0009
  std::vector<std::string> targets;
  for (const auto& r : sb->RequestLog()) targets.push_back(r.target);
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"/trade/detail/trade_item_detail.htm?bizOrderId=7100000000000000001",
                                               "/trade/detail/trade_item_detail.htm?bizOrderId=7100000000000000002"}));
}

// Rows whose order numbers are not numbers (as a list could hold them) are rated by no command:
// no request goes out and the rows stay.
TEST_F(HostileOrdersTest, RatingCommandsSendNothingForOrderNumbersThatAreNotDigits) {
  for (const auto& n : kHostileOrderNumbers) {
    shell.main.超级列表框1.InsertTop({n, "b"});
    shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder(n, "b"));
  }
  shell.globals.GeneralGoodReview = Local("好");
  shell.globals.GeneralBadReview = Local("差");
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell);
  shell.main.超级列表框2.SelectOnly(0);
  On超级列表框2DoubleClicked(shell);
  for (int r = 0; r < shell.main.超级列表框1.RowCount(); ++r) shell.main.超级列表框1.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell);
  for (int r = 0; r < shell.main.超级列表框2.RowCount(); ++r) shell.main.超级列表框2.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList2Name);
  On评价选中订单Chosen(shell);
  for (const auto& n : kHostileOrderNumbers) EXPECT_EQ(BadReviewFor(shell, n), Local("差"));

  EXPECT_TRUE(sb->RequestLog().empty());
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), static_cast<int>(kHostileOrderNumbers.size()));
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), static_cast<int>(kHostileOrderNumbers.size()));
}

// A seller id that is not a number (from a hostile home page) sends neither the avatar request
// nor the query.
TEST_F(HostileOrdersTest, SellerIdThatIsNotDigitsSendsNothing) {
  shell.globals.SellerNick.clear();
  ReadAccountProfile(shell, ProfilePage("avatar/a.png", "seller", "2206500000001&userId=1#"));
  EXPECT_TRUE(sb->RequestLog().empty());
  // Not taken as the account: the seller is told and the next home page is read afresh.
  EXPECT_EQ(shell.globals.SellerNick, "");
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kAccountUnreadable));
}

// ---- The rating form ------------------------------------------------------------------------------

// The rating form's parentTradeId names the address the rating is posted to. A form that offers
// anything but an order number gets no post. Served by a local TLS server, since the sandbox
// only serves well-formed forms.
TEST(HostileRatingForm, ParentTradeIdThatIsNotDigitsGetsNoPost) {
  std::mutex m;
  std::vector<std::string> requests;
  std::string parentTradeId;
  auto server = MakeTlsServer();
  const std::string form = [] {
    std::string p = "<form>";
    const char* header[] = {"_tb_token_", "parentTradeId", "raterType", "raterUid", "ratedUid", "bizType",
                            "needRateNum", "buyerNick", "sellerNick", "event_submit_do_create_rate", "action"};
    for (const char* f : header) {
      if (std::string_view(f) == "_tb_token_") {
        p += "<input name='_tb_token_' type='hidden' value='tok'>";
      } else {
        p += std::string("<input type=\"hidden\" name=\"") + f + "\" value=\"@" + f + "@\">";
      }
    }
    p += "<input name=\"bizOrderIds\" value=\"1001\">";
    for (const char* f : {"auctionId", "auctionPictUrl", "auctionSku", "prompt", "leafCatId", "rootCatId",
                          "auctionTitle", "hiddenGoodNormalBad", "isTaoModouOrder", "rates"}) {
      p += std::string("<input name=\"") + f + "1001\" value=\"v\">";
    }
    return p + "</form>";
  }();
  server->Get("/remarkBuyer.jhtml", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    requests.push_back("GET " + req.target);
    std::string page = form;
    const std::string mark = "@parentTradeId@";
    page.replace(page.find(mark), mark.size(), parentTradeId);
    res.set_content(page, "text/html; charset=gbk");
  });
  server->Post("/remarkBuyer.jhtml", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    requests.push_back("POST " + req.target);
    res.set_content(LocalToUtf8(Local(txt::kRatingSuccess)), "text/html; charset=utf-8");
  });
  RunningServer running(std::move(server));
  CookieStore cookies;
  HttpOptions options;
  options.extraCaFile = TlsFixture("ca.pem");
  options.totalTimeoutMs = kTotalTimeoutMs;
  HttpRequester requester(cookies, options);
  const std::string host = "localhost:" + std::to_string(running.Port());

  for (const std::string id : {"1001&tradeID=666", "1001#x", "1001/../../myRate.htm", "10 01", "abc", ""}) {
    SCOPED_TRACE(id);
    {
      std::lock_guard<std::mutex> lock(m);
      requests.clear();
      parentTradeId = id;
    }
    EXPECT_EQ(SubmitRating(&requester, host, "1001", Local("好"), kGoodScore), 0);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(requests, std::vector<std::string>{"GET /remarkBuyer.jhtml?tradeID=1001"});
  }
  // A form with a real order number is posted to it.
  {
    std::lock_guard<std::mutex> lock(m);
    requests.clear();
    parentTradeId = "2002";
  }
  EXPECT_EQ(SubmitRating(&requester, host, "1001", Local("好"), kGoodScore), 1);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(requests, (std::vector<std::string>{"GET /remarkBuyer.jhtml?tradeID=1001",
                                                "POST /remarkBuyer.jhtml?tradeID=2002"}));
}

// ---- Size ------------------------------------------------------------------------------------------

constexpr size_t kMegabyte = 1024 * 1024;

// A home page whose profile captures are 1 MB each: read in bounded time, no file touched (no
// file name holds such a name), the login goes on.
TEST_F(HostileOrdersTest, ProfileWithOneMegabyteCapturesEndsInBoundedTime) {
  ContainedProgramDir dir;
  shell.programDir = dir.program;
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  const std::string nick(kMegabyte, 'n');
  const std::string page = ProfilePage(std::string(kMegabyte, 'a'), nick, "2206500000001");

  const Stopwatch w;
  ReadAccountProfile(shell, page);
  EXPECT_LE(w.ElapsedMs(), BoundMs(3));  // avatar, query, the query's empty answer

  EXPECT_EQ(shell.globals.SellerNick, nick);
  EXPECT_EQ(shell.main.window.Title(), nick);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  dir.ExpectOnly({});
  ExpectNoInjectedText(sb->RequestLog());
}

TEST_F(HostileOrdersTest, ProfileWithOneMegabyteUserIdEndsInBoundedTime) {
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  const std::string id(kMegabyte, '7');
  const Stopwatch w;
  ReadAccountProfile(shell, ProfilePage("avatar/a.png", "seller", id));
  EXPECT_LE(w.ElapsedMs(), BoundMs(2));
  EXPECT_EQ(shell.globals.SellerUserId, id);
  EXPECT_EQ(shell.main.window.IconBytes().size(), kAvatarIconBytes);
}

// 10 000 orders cut off before their status after 15 whole ones: the pattern search stays linear,
// the 15 are listed, no half-order is.
TEST(HostilePages, SoldItemsPageWithTenThousandHalfOrdersIsReadInBoundedTime) {
  const std::vector<PageOrder> whole = NumberedOrders(0, 15);
  std::string page = SoldItemsPageText(whole, 1);
  std::string half;
  for (int i = 0; i < 10'000; ++i) {
    half += "{\\\"buyer\\\":{\\\"url\\\":\\\"//member.market/rate.htm?userID=h" + std::to_string(i) +
            "&spm=1\\\"},\\\"subOrders\\\":[{\\\"url\\\":\\\"//trade.market/detail.htm?biz_order_id=" +
            OrderNumber(100 + i) + "&his=false\\\"}]},";
  }
  page.insert(page.find("],\\\"page\\\""), half);
  ASSERT_GT(page.size(), 1'000'000u);

  Shell shell;
  const Stopwatch w;
  const FilledPage filled = FillListsFromPage(shell, page);
  EXPECT_LE(w.ElapsedMs(), 2000);
  EXPECT_TRUE(filled.hasOrderBlock);
  EXPECT_EQ(filled.orderMatches, 15u);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 15);

  // Half-orders in front of the whole ones: whatever the pattern makes of them, the reading ends
  // soon and lists only order numbers.
  std::string front = SoldItemsPageText(whole, 1);
  front.insert(front.find("mainOrders") + 20, half);
  Shell shell2;
  const Stopwatch w2;
  FillListsFromPage(shell2, front);
  EXPECT_LE(w2.ElapsedMs(), 2000);
  for (int r = 0; r < shell2.main.超级列表框1.RowCount(); ++r) {
    EXPECT_TRUE(IsOrderNumber(shell2.main.超级列表框1.Text(r, 0)));
  }
}

// A rating form followed by 10 000 items that lack their last fields builds its post in bounded
// time and posts only the whole item.
TEST(HostilePages, RatingFormWithTenThousandHalfItemsIsReadInBoundedTime) {
  std::string page = "<input name='_tb_token_' type='hidden' value='t'>";
  for (const char* f : {"parentTradeId", "raterType", "raterUid", "ratedUid", "bizType", "needRateNum", "buyerNick",
                        "sellerNick", "event_submit_do_create_rate", "action"}) {
    page += std::string("<input type=\"hidden\" name=\"") + f + "\" value=\"1\">";
  }
  const auto item = [](const std::string& k, bool whole) {
    std::string s = "<input name=\"bizOrderIds\" value=\"" + k + "\">";
    for (const char* f : {"auctionId", "auctionPictUrl", "auctionSku", "prompt", "leafCatId", "rootCatId",
                          "auctionTitle", "hiddenGoodNormalBad", "isTaoModouOrder"}) {
      s += std::string("<input name=\"") + f + k + "\" value=\"v\">";
    }
    if (whole) s += "<input name=\"rates" + k + "\" value=\"1\">";
    return s;
  };
  page += item("1", true);
  for (int i = 0; i < 10'000; ++i) page += item(std::to_string(1000 + i), false);
  ASSERT_GT(page.size(), 1'000'000u);

  const Stopwatch w;
  const auto post = BuildRatingPost(page, kGoodScore, Local("好"));
  EXPECT_LE(w.ElapsedMs(), 2000);
  ASSERT_TRUE(post.has_value());
  EXPECT_NE(post->body.find("bizOrderIds=1&"), std::string::npos);
  EXPECT_EQ(post->body.find("bizOrderIds=1000&"), std::string::npos);
}

}  // namespace
}  // namespace rovanta::test
