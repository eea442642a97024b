// Every request the tool makes, against every fault the sandbox can put on it: what each handler
// leaves behind (lists, timers, status texts, results) is what it promises for a lost reply, an
// error page or a page it can still read, and the call ends within the requester's time-out.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "account/account_profile.h"
#include "account/avatar_icon.h"
#include "account/login_watch.h"
#include "shell/login_check.h"
#include "orders/rating_deadlines.h"
#include "orders/sold_orders.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "rating/submit_rating.h"
#include "support/reliability_fixture.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::test {
namespace {

namespace target = SandboxTarget;

// What a fault leaves the tool with.
enum class Outcome {
  kLost,       // no reply body at all
  kErrorPage,  // a body, but not the page asked for
  kReadable,   // the page asked for, under a bad status or with 5 MB more
};

struct Fault {
  const char* name;
  const char* kind;
  SandboxFaultOptions options;
  Outcome outcome;
};

SandboxFaultOptions Stall(int ms) {
  SandboxFaultOptions o;
  o.ms = ms;
  return o;
}
SandboxFaultOptions Status(int status) {
  SandboxFaultOptions o;
  o.status = status;
  return o;
}
SandboxFaultOptions Size(long long size) {
  SandboxFaultOptions o;
  o.size = size;
  return o;
}

const Fault kFaults[] = {
    {"NoFault", nullptr, {}, Outcome::kReadable},
    {"EmptyReply", "empty", {}, Outcome::kLost},
    {"ReplyPastTimeOut", "stall", Stall(kStallMs), Outcome::kLost},
    {"ConnectionReset", "reset", {}, Outcome::kLost},
    {"CorruptGzip", "gzip-corrupt", {}, Outcome::kLost},
    {"TruncatedGzip", "gzip-truncated", {}, Outcome::kLost},
    {"TruncatedBody", "truncated", {}, Outcome::kLost},
    {"Status500ErrorPage", "error", {}, Outcome::kErrorPage},
    {"Status500NormalPage", "status", Status(500), Outcome::kReadable},
    {"FiveMegabytePage", "big", Size(5 * 1024 * 1024), Outcome::kReadable},
    {"RedirectToErrorPage", "redirect-error", {}, Outcome::kLost},
    {"RedirectToPlainHttp", "redirect-http", {}, Outcome::kLost},
    {"DecompressionBomb", "gzip-bomb", {}, Outcome::kLost},
};

std::string FaultName(const testing::TestParamInfo<Fault>& info) { return info.param.name; }
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class FaultTest : public MarketShellTest, public testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    const QJsonArray orders = sb->State().value("orders").toArray();
    for (const auto& v : orders) {
      const QJsonObject o = v.toObject();
      (o.value("buyerRated").toBool() ? buyerRated : unrated).push_back(o.value("order").toString().toStdString());
    }
  }

  void PutFault(const char* targetName) {
    const Fault& f = GetParam();
    if (f.kind == nullptr) return;
    ASSERT_TRUE(sb->SetFault(targetName, f.kind, f.options)) << targetName << " " << f.kind;
  }

  // One request to the faulty page. A connection reset under a request on a kept-alive connection
  // makes libcurl try once more on a fresh connection, which is reset as well.
  void ExpectOneAttempt(size_t requests) const {
    if (GetParam().kind != nullptr && std::string_view(GetParam().kind) == "reset") {
      EXPECT_GE(requests, 1u);
      EXPECT_LE(requests, 2u);
    } else {
      EXPECT_EQ(requests, 1u);
    }
  }

  bool Lost() const { return GetParam().outcome == Outcome::kLost; }
  bool Readable() const { return GetParam().outcome == Outcome::kReadable; }

  int Timer1() const { return shell.main.时钟1.Interval(); }
  int Timer2() const { return shell.main.时钟2.Interval(); }

  bool AllDated() const {
    const OrderList& l = shell.main.超级列表框1;
    for (int r = 0; r < l.RowCount(); ++r)
      if (l.Text(r, 2).empty() || l.Text(r, 3).empty()) return false;
    return l.RowCount() > 0;
  }
  bool NoneDated() const {
    const OrderList& l = shell.main.超级列表框1;
    for (int r = 0; r < l.RowCount(); ++r)
      if (!l.Text(r, 2).empty() || !l.Text(r, 3).empty()) return false;
    return true;
  }

  // The lists as a completed query leaves them, the deadlines read.
  void ExpectQueryCompleted() {
    EXPECT_EQ(shell.main.超级列表框1.RowCount(), static_cast<int>(unrated.size()));
    EXPECT_EQ(shell.main.超级列表框2.RowCount(), static_cast<int>(buyerRated.size()));
    EXPECT_TRUE(AllDated());
    EXPECT_EQ(Status(), Local(txt::kReadingDone));
    EXPECT_EQ(Timer1(), kKeepAliveIntervalMs);
    EXPECT_EQ(Timer2(), kAutoRateIntervalMs);
  }

  std::vector<std::string> unrated, buyerRated;  // seed order numbers by list
};

// Profile avatar: whatever becomes of the download, the profile is read to its end and the
// query runs; without a picture the icon is the bare board.
TEST_P(FaultTest, AvatarDownload) {
  const std::string home = HomePage();
  ASSERT_FALSE(home.empty());
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  PutFault(target::kAvatar);
  sb->ClearLog();

  const Stopwatch w;
  ReadAccountProfile(shell, home);
  const long ms = w.ElapsedMs();

  ExpectOneAttempt(sb->RequestsTo("avatar", "/avatar/getAvatar.do").size());
  const std::string bareBoard = BuildAvatarIcon(DrawBoard({}));
  EXPECT_EQ(shell.main.window.IconBytes().size(), kAvatarIconBytes);
  if (Readable()) {
    EXPECT_TRUE(DecodePicture(shell.globals.SellerAvatarImage).has_value());
    EXPECT_NE(shell.main.window.IconBytes(), bareBoard);
  } else {
    if (Lost()) {
      EXPECT_TRUE(shell.globals.SellerAvatarImage.empty());
    }
    EXPECT_EQ(shell.main.window.IconBytes(), bareBoard);
  }
  EXPECT_EQ(shell.main.托盘图标1.IconBytes(), shell.main.window.IconBytes());
  // Its first line; the second says what the tool did.
  EXPECT_EQ(shell.main.托盘图标1.Tip().substr(0, shell.main.托盘图标1.Tip().find('\n')), Local(sb->SellerNick()));
  EXPECT_EQ(shell.main.window.Title(), Local(sb->SellerNick()));
  EXPECT_TRUE(shell.main.超级按钮3.IsEnabled());
  ExpectQueryCompleted();
  EXPECT_LE(ms, BoundMs(1));
}

// Sold-items query: a lost reply sends the browser to the sold-items page out of sight; an error
// page is no order block; both leave the lists empty and the timers stopped but for the retry.
TEST_P(FaultTest, SoldItemsQuery) {
  PutFault(target::kQuery);
  const Stopwatch w;
  QuerySoldOrders(shell, 1);
  const long ms = w.ElapsedMs();

  if (Readable()) {
    ExpectQueryCompleted();
    EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 2u);  // 15 + 5 orders
    EXPECT_LE(ms, BoundMs(0) + kSlackMs);  // two 5 MB pages and every detail page
    return;
  }
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 0);
  EXPECT_EQ(Timer1(), 0);
  EXPECT_EQ(Timer2(), 0);
  EXPECT_EQ(shell.main.时钟3.Interval(), 60'000);
  EXPECT_EQ(Status(), Local("读取订单失败，1 分钟后重试。"));
  EXPECT_TRUE(sb->RequestsTo("trade", "/trade/detail/trade_item_detail.htm").empty());
  if (Lost()) {
    EXPECT_TRUE(browser.calls.empty()) << browser.calls.back();
    EXPECT_EQ(browser.navigations,
              std::vector<std::string>{"https://" + shell.endpoints.trade + "/trade/itemlist/list_sold_items.htm"});
  } else {
    ASSERT_FALSE(browser.calls.empty());
    EXPECT_EQ(browser.calls.back(), "bottom");
    EXPECT_TRUE(browser.navigations.empty());
  }
  EXPECT_LE(ms, BoundMs(1));
}

// Detail page: a page without the deal time interrupts the reader at the first order and sends
// the browser to the detail page; the reading message stays, and the keep-alive and the
// auto-rater run on for the rows that have their deal time.
TEST_P(FaultTest, DetailPage) {
  PutFault(target::kDetail);
  const Stopwatch w;
  QuerySoldOrders(shell, 1);
  const long ms = w.ElapsedMs();

  EXPECT_EQ(shell.main.超级列表框1.RowCount(), static_cast<int>(unrated.size()));
  if (Readable()) {
    ExpectQueryCompleted();
    EXPECT_LE(ms, BoundMs(0) + kSlackMs);
    return;
  }
  ExpectOneAttempt(sb->RequestsTo("trade", "/trade/detail/trade_item_detail.htm").size());
  EXPECT_TRUE(NoneDated());
  EXPECT_EQ(Status(), Local(txt::kReadingDeadlines));
  EXPECT_EQ(Timer1(), kKeepAliveIntervalMs);
  EXPECT_EQ(Timer2(), kAutoRateIntervalMs);
  ASSERT_FALSE(browser.navigations.empty());
  EXPECT_EQ(browser.navigations.back(), TradeDetailUrl(shell.endpoints));
  EXPECT_LE(ms, BoundMs(1));
}

// The rating form and the rating post: a failed rating gives 0 and, on a double-click, leaves its
// row and says why on the status bar; only a form that was read is posted.
class RatingFaultTest : public FaultTest {
 protected:
  void RateBoth(const char* targetName) {
    ASSERT_GE(unrated.size(), 2u);
    PutFault(targetName);
    const Stopwatch w1;
    result = SubmitRating(shell, unrated[0], Local("好评"), kGoodScore);
    submitMs = w1.ElapsedMs();

    shell.main.超级列表框1.InsertTop({unrated[1], Local("买家")});
    shell.main.超级列表框1.SelectOnly(0);
    const Stopwatch w2;
    On超级列表框1DoubleClicked(shell);
    clickMs = w2.ElapsedMs();
  }

  // `rated`: the marketplace took both ratings, whatever became of its replies.
  void ExpectOutcome(bool rated) {
    if (rated) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
      EXPECT_EQ(Status(), Local(txt::kRated));
      EXPECT_EQ(sb->RatedOrders(), (std::vector<std::string>{unrated[0], unrated[1]}));
    } else {
      EXPECT_EQ(result, 0);
      ASSERT_EQ(shell.main.超级列表框1.RowCount(), 1);
      EXPECT_EQ(shell.main.超级列表框1.Text(0, 0), unrated[1]);
      EXPECT_EQ(Status().rfind(Local(txt::kRatingFailedBecause), 0), 0u) << LocalToUtf8(Status());
    }
    EXPECT_LE(submitMs, BoundMs(Readable() ? 0 : 1));
    EXPECT_LE(clickMs, BoundMs(Readable() ? 0 : 1));
  }

  std::vector<SandboxRequest> Posts() const {
    std::vector<SandboxRequest> out;
    for (auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml"))
      if (r.method == "POST") out.push_back(r);
    return out;
  }

  int32_t result = -1;
  long submitMs = 0, clickMs = 0;
};

TEST_P(RatingFaultTest, RatingForm) {
  RateBoth(target::kRatingForm);
  ExpectOutcome(Readable());
  EXPECT_EQ(Posts().size(), Readable() ? 2u : 0u);
  if (!Readable()) {
    EXPECT_TRUE(sb->RatedOrders().empty());
  }
}

// A reply lost after the marketplace ran the post (a stall, a reply cut off or undecodable) is
// settled by reading the form back, which says rated: 1, and the row goes. Every rating is
// posted exactly once, a reset one too: the post never goes out on a kept-alive connection,
// which libcurl would use to send it again.
TEST_P(RatingFaultTest, RatingPost) {
  RateBoth(target::kRatingPost);
  const char* kind = GetParam().kind;
  const bool taken = kind == nullptr || std::string_view(kind) == "stall" || std::string_view(kind) == "gzip-corrupt" ||
                     std::string_view(kind) == "gzip-truncated" || std::string_view(kind) == "truncated" ||
                     std::string_view(kind) == "gzip-bomb" || Readable();
  ExpectOutcome(taken);
  const auto posts = Posts();
  for (const std::string& order : {unrated[0], unrated[1]}) {
    EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [&](const SandboxRequest& r) { return r.query == "tradeID=" + order; }),
              1)
        << order;
  }
}

// Keep-alive: whatever its reply, the timers run on. A lost reply or a page without the sold
// items only puts the login in doubt: the home page, asked right after, shows it still held.
TEST_P(FaultTest, KeepAlive) {
  WatchLogin(shell);
  shell.main.时钟2.SetInterval(kAutoRateIntervalMs);
  PutFault(target::kKeepAlive);
  const Stopwatch w;
  On时钟1Timer(shell);
  const long ms = w.ElapsedMs();
  const auto gets = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
  ExpectOneAttempt(gets.size());
  for (const auto& g : gets) EXPECT_EQ(g.method, "GET");
  EXPECT_EQ(Timer1(), kKeepAliveIntervalMs);
  EXPECT_EQ(Timer2(), kAutoRateIntervalMs);
  EXPECT_EQ(shell.main.时钟4.Interval(), Readable() ? 0 : kLoginCheckNowMs);
  EXPECT_LE(ms, BoundMs(Readable() ? 0 : 1));
  On时钟4Timer(shell);
  EXPECT_EQ(sb->RequestsTo("www", "/my_taobao.htm").size(), Readable() ? 0u : 1u);
  EXPECT_TRUE(Status().empty());
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(Timer2(), kAutoRateIntervalMs);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, testing::ValuesIn(kFaults), FaultName);
INSTANTIATE_TEST_SUITE_P(Faults, RatingFaultTest, testing::ValuesIn(kFaults), FaultName);

}  // namespace
}  // namespace rovanta::test
