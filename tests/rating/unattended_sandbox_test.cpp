// The tool left alone against the sandbox, through the real engine: the marketplace ends the
// login while the timers run, an auto-rating keeps failing for a while, orders come and go
// between two readings of the lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "orders/rating_deadlines.h"
#include "orders/refresh_orders.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "rating/recording_rater.h"
#include "history/history_texts.h"
#include "shell/chrome.h"
#include "support/manual_clock.h"
#include "support/reliability_fixture.h"
#include "test_paths.h"
#include "text/charset.h"
#include "support/listed_orders.h"

namespace rovanta::test {
namespace {

std::string SeedOrder(int i) { return std::to_string(7100000000000000000LL + i); }

constexpr int kRefreshMs = 30 * 60'000;

// Every row's texts by order number, and the order numbers in row order.
struct ListShot {
  std::map<std::string, std::vector<std::string>> rows;
  std::vector<std::string> orders;
  friend bool operator==(const ListShot&, const ListShot&) = default;
};

ListShot Shot(const OrderList& list) {
  ListShot shot;
  for (int r = 0; r < list.RowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < list.ColumnCount(); ++c) cells.push_back(list.Text(r, c));
    shot.rows[list.Text(r, 0)] = cells;
    shot.orders.push_back(list.Text(r, 0));
  }
  return shot;
}

std::set<std::string> OrderSet(const ListShot& shot) { return {shot.orders.begin(), shot.orders.end()}; }

class UnattendedTest : public MarketShellTest {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    WatchLogin(shell);
  }

  std::string HomeUrl() const { return sb->Url(SandboxHost::kHome, "/my_taobao.htm"); }

  // The home page loads in the browser after the seller's login.
  void HomePageLoads() {
    browser.address = HomeUrl();
    OnMainBeforeNavigate(shell);
    browser.Load(HomeUrl(), HomePage());
    OnMainDocumentLoaded(shell);
  }

  // A first login as the browser brings it: profile, query, deadline reader, timers.
  void FirstLogin() {
    shell.globals.SellerNick.clear();
    shell.globals.SellerUserId.clear();
    HomePageLoads();
    ASSERT_EQ(Status(), Local(txt::kReadingDone));
    ExpectTimersRunning();
  }

  void ExpectTimersRunning() const {
    EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
    EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
    EXPECT_EQ(shell.main.时钟3.Interval(), kRefreshMs);
  }
  void ExpectTimersStopped() const {
    EXPECT_EQ(shell.main.时钟1.Interval(), 0);
    EXPECT_EQ(shell.main.时钟2.Interval(), 0);
    EXPECT_EQ(shell.main.时钟3.Interval(), 0);
  }

  size_t RatingRequests() const { return sb->RequestsTo("rate", "/remarkBuyer.jhtml").size(); }
  size_t RatingPosts() const {
    size_t n = 0;
    for (const auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) n += r.method == "POST" ? 1 : 0;
    return n;
  }
  std::vector<std::string> DetailQueries() const {
    std::vector<std::string> out;
    for (const auto& r : sb->RequestsTo("trade", "/trade/detail/trade_item_detail.htm")) out.push_back(r.query);
    return out;
  }
  void Command(const std::string& line) { ASSERT_EQ(sb->Command(line), "ok") << line; }
};

// ---------------------------------------------------------------------------------------------
// The marketplace ends the login while the timers run. Whichever request of the tool meets it
// first, the timers stop, the seller is told on the status bar and in a warning balloon, the
// browser comes up on the login page, and nothing is rated until the seller logs in again; then
// the lists are what they were (nothing twice) and the timers run.

struct Noticer {
  const char* name;
  std::function<void(Shell&)> act;
  bool clearsOneDealTime;  // the deadline reader needs a row without its deal time
};

void PrintTo(const Noticer& n, std::ostream* os) { *os << n.name; }

class LostLoginTest : public UnattendedTest, public testing::WithParamInterface<Noticer> {};

TEST_P(LostLoginTest, StopsTimersShowsTheLoginPageAndRatesNothingUntilTheNextLogin) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  shell.globals.AutoRateDays = 5;  // four orders are due
  OrderList& list1 = shell.main.超级列表框1;
  const std::string undated = SeedOrder(1);
  if (GetParam().clearsOneDealTime) {
    for (int r = 0; r < list1.RowCount(); ++r) {
      if (list1.Text(r, 0) == undated) {
        test::ForgetDealTime(list1, r);
      }
    }
  }
  const ListShot before1 = Shot(list1), before2 = Shot(shell.main.超级列表框2);
  const int balloons = shell.main.托盘图标1.BalloonCount();
  browser.calls.clear();
  browser.navigations.clear();

  sb->ForgetSessions();  // the marketplace ends the login
  sb->ClearLog();
  GetParam().act(shell);

  EXPECT_TRUE(shell.session.login.IsLost());
  ExpectTimersStopped();
  EXPECT_EQ(Status(), Local(txt::kLoginLost));
  ASSERT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1);
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(txt::kLoginLost));
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().kind, kLoginLostBalloonKind);
  EXPECT_TRUE(browser.visible);
  ASSERT_GE(browser.calls.size(), 2u);
  EXPECT_EQ(browser.calls.back(), "top");
  EXPECT_EQ(browser.navigations, std::vector<std::string>{LoginPageUrl(shell.endpoints)});
  EXPECT_EQ(RatingPosts(), 0u);
  EXPECT_EQ(Shot(list1), before1) << "a failure for want of a login removes and marks nothing";
  EXPECT_EQ(Shot(shell.main.超级列表框2), before2);

  // The login page loads: its form is switched, and the status keeps saying why.
  browser.Load(LoginPageUrl(shell.endpoints), "<html>login</html>");
  OnMainDocumentLoaded(shell);
  EXPECT_EQ(browser.document->clicks, std::vector<std::string>{"J_Quick2Static"});
  EXPECT_EQ(Status(), Local(txt::kLoginLost));
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1) << "told once";

  // While the login is gone nothing asks the rating host anything.
  const size_t ratingRequests = RatingRequests();
  On时钟2Timer(shell);
  list1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell);
  EXPECT_EQ(RatingRequests(), ratingRequests);
  ExpectTimersStopped();

  // The seller logs in again in the browser.
  sb->ClearLog();
  sb->LogInto(cookies);
  HomePageLoads();
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
  EXPECT_EQ(Shot(shell.main.超级列表框2), before2);
  const ListShot after1 = Shot(list1);
  EXPECT_EQ(after1.orders.size(), before1.orders.size()) << "no order twice";
  EXPECT_EQ(OrderSet(after1), OrderSet(before1));
  for (const auto& [order, cells] : before1.rows) {
    if (order == undated && GetParam().clearsOneDealTime) continue;
    EXPECT_EQ(after1.rows.at(order), cells) << order;
  }
  // Only a row still without its deal time is fetched.
  EXPECT_EQ(DetailQueries(),
            GetParam().clearsOneDealTime ? std::vector<std::string>{"bizOrderId=" + undated} : std::vector<std::string>{});
  if (GetParam().clearsOneDealTime) {
    EXPECT_FALSE(after1.rows.at(undated)[2].empty());
  }

  // And the auto-rater rates again.
  On时钟2Timer(shell);
  EXPECT_EQ(RatingPosts(), 4u);
  EXPECT_EQ(list1.RowCount(), static_cast<int>(before1.orders.size()) - 4);
}

const Noticer kNoticers[] = {
    {"KeepAlive", [](Shell& s) { On时钟1Timer(s); }, false},
    {"AutoRating", [](Shell& s) { On时钟2Timer(s); }, false},
    {"DoubleClick",
     [](Shell& s) {
       s.main.超级列表框1.SelectOnly(0);
       On超级列表框1DoubleClicked(s);
     },
     false},
    {"SelectedOrders",
     [](Shell& s) {
       s.main.超级列表框1.SelectOnly(0);
       s.main.超级列表框1.SetSelected(1, true);
       s.globals.ActiveListName = Local(txt::kList1Name);
       On评价选中订单Chosen(s);
     },
     false},
    {"DeadlineReader", [](Shell& s) { ReadRatingDeadlines(s); }, true},
};

INSTANTIATE_TEST_SUITE_P(Noticers, LostLoginTest, testing::ValuesIn(kNoticers),
                         [](const testing::TestParamInfo<Noticer>& info) { return info.param.name; });

// The login ends between the home page and the first reading: the empty answer sends the browser
// to the sold-items page, which the marketplace turns into its login page; that login page after a
// login is the lost login, and the seller's next login reads the lists after all.
TEST_F(UnattendedTest, LoginEndedBeforeTheFirstReadingIsNoticedOnTheLoginPageAndRecovered) {
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  const std::string home = HomePage();
  sb->ForgetSessions();
  browser.Load(HomeUrl(), home);
  OnMainDocumentLoaded(shell);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
  ASSERT_EQ(browser.navigations.size(), 1u);
  EXPECT_NE(browser.navigations[0].find("/trade/itemlist/list_sold_items.htm"), std::string::npos);
  EXPECT_FALSE(shell.session.login.IsLost()) << "an empty answer alone proves nothing";

  browser.Load(sb->Url(SandboxHost::kLogin, "/member/login.jhtml"), "<html>login</html>");
  OnMainDocumentLoaded(shell);
  EXPECT_TRUE(shell.session.login.IsLost());
  EXPECT_EQ(Status(), Local(txt::kLoginLost));
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(txt::kLoginLost));
  EXPECT_EQ(browser.navigations.size(), 1u) << "already on the login page";
  ExpectTimersStopped();

  sb->LogInto(cookies);
  HomePageLoads();
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 16);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 4);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
}

// ---------------------------------------------------------------------------------------------
// A kill after the post, or while the form loads, leaves rows 未知. The first reading after the
// start reads each one's form back, listed or not, and records what is true; a read-back that
// fails is tried again at the next reading. Nothing is posted for it.

TEST_F(UnattendedTest, UnknownRatingsLeftByAKillAreSettledByTheNextReadings) {
  RatingHistory history;
  SettleAfterEachReading(shell, history, [this] { return programDir.path(); });
  ASSERT_TRUE(history.Use(programDir.path(), shell.globals.SellerNick));
  const std::string rated = SeedOrder(5), unrated = SeedOrder(6), unreadable = SeedOrder(8);
  ASSERT_EQ(SubmitRating(shell, rated, "x", std::string(kGoodScore)), 1);  // the post a kill cut off
  auto begin = [&](const std::string& order) {
    RatingRecord r;
    r.time = "2026-12-29 10:00:00";
    r.account = shell.globals.SellerNick;
    r.orderNumber = order;
    r.score = "1";
    r.source = RatingSource::kAuto;
    return history.Begin(r);
  };
  // Oldest first: the unreadable one is read back last.
  const int64_t unreadableId = begin(unreadable);
  const int64_t olderRatedId = begin(rated);  // a kill while the form loaded, before the post
  const int64_t ratedId = begin(rated);
  const int64_t unratedId = begin(unrated);
  auto row = [&](int64_t id) {
    for (const RatingRecord& r : history.Page({}, 0, 100))
      if (r.id == id) return r;
    return RatingRecord{};
  };
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingForm, "reset", SandboxFaultOptions().After(2)));
  sb->ClearLog();

  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  sb->ClearFaults();
  struct Expected {
    int64_t id;
    RatingResult result;
    std::string_view reason;
  };
  for (const Expected& e : {Expected{ratedId, RatingResult::kSucceeded, txt::kNoteReadBack},
                            Expected{olderRatedId, RatingResult::kFailed, txt::kFailNotSent},
                            Expected{unratedId, RatingResult::kFailed, txt::kFailNotSent},
                            Expected{unreadableId, RatingResult::kUnknown, ""}}) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(row(e.id).result, e.result);
    EXPECT_EQ(row(e.id).reason, e.reason.empty() ? std::string() : Local(e.reason));
  }
  EXPECT_FALSE(shell.main.超级列表框1.ContainsOrder(rated));

  // The next reading settles the last one.
  On时钟3Timer(shell);
  EXPECT_EQ(row(unreadableId).result, RatingResult::kFailed);
  EXPECT_EQ(row(unreadableId).reason, Local(txt::kFailNotSent));
  EXPECT_EQ(RatingPosts(), 0u);
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{rated});
  StopSettlingAfterReadings(shell);
}

// ---------------------------------------------------------------------------------------------
// Failed auto-ratings are kept: the order stays listed and is tried again after its backoff,
// however often the marketplace refuses it; the balloon names its failure once.

struct FailingRating {
  const char* name;
  int refusals;  // rating posts the marketplace refuses
  struct Run {
    int minute;           // after the first run
    const char* balloon;  // nullptr: no balloon that run
  };
  std::vector<Run> runs;
};

void PrintTo(const FailingRating& f, std::ostream* os) { *os << f.name; }

class FailingAutoRatingTest : public UnattendedTest, public testing::WithParamInterface<FailingRating> {};

TEST_P(FailingAutoRatingTest, RowStaysUntilItsRatingGoesThrough) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  const FailingRating& c = GetParam();
  const DateTime start = clock.Now();
  ManualClock manual(start);
  shell.services.clock = &manual;
  const std::string due = SeedOrder(14);  // 1.4 days left, the only one under 2
  shell.globals.AutoRateDays = 2;
  Command("fail-rating " + due + " " + std::to_string(c.refusals));
  OrderList& list1 = shell.main.超级列表框1;
  const int rows = list1.RowCount();

  for (size_t run = 0; run < c.runs.size(); ++run) {
    SCOPED_TRACE(c.runs[run].minute);
    manual.Set(MinutesLater(start, c.runs[run].minute));
    const int balloons = shell.main.托盘图标1.BalloonCount();
    On时钟2Timer(shell);
    EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
    if (c.runs[run].balloon) {
      ASSERT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1);
      EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(c.runs[run].balloon));
    } else {
      EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloons);
    }
    if (run + 1 < c.runs.size()) {
      ASSERT_TRUE(list1.ContainsOrder(due)) << "a failed order stays listed";
      EXPECT_EQ(list1.RowCount(), rows);
    }
  }
  EXPECT_EQ(RatingPosts(), static_cast<size_t>(c.refusals + 1));
  EXPECT_FALSE(list1.ContainsOrder(due));
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{due});
}

const FailingRating kFailingRatings[] = {
    {"FailsTwiceThenSucceeds", 2, {{0, "已自动评价 0 个订单，1 个失败"}, {1, nullptr}, {3, nullptr}, {6, "已自动评价 1 个订单"}}},
    {"RefusedFiveTimesIsStillTriedAndRated", 5,
     {{0, "已自动评价 0 个订单，1 个失败"}, {1, nullptr}, {6, nullptr}, {21, nullptr}, {81, nullptr}, {141, "已自动评价 1 个订单"}}},
};

INSTANTIATE_TEST_SUITE_P(Ratings, FailingAutoRatingTest, testing::ValuesIn(kFailingRatings),
                         [](const testing::TestParamInfo<FailingRating>& info) { return info.param.name; });

// An order refused until its rating window has closed: the form says so, the order is given up
// (its row goes, the balloon says so once more) and nothing more is posted for it.
TEST_F(UnattendedTest, AutoRatingEndsWhenTheFormSaysTheWindowHasClosed) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  const DateTime start = clock.Now();
  ManualClock manual(start);
  shell.services.clock = &manual;
  const std::string due = SeedOrder(14);  // 1.4 days left
  shell.globals.AutoRateDays = 2;
  Command("fail-rating " + due + " 100");
  On时钟2Timer(shell);
  ASSERT_TRUE(shell.main.超级列表框1.ContainsOrder(due));
  ASSERT_EQ(RatingPosts(), 1u);

  // Two days on, at the marketplace and here.
  const DateTime later = MinutesLater(start, 2 * 24 * 60);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", later.year, later.month, later.day, later.hour,
                later.minute, later.second);
  ASSERT_EQ(sb->Command(std::string("clock ") + text).rfind("ok", 0), 0u);
  manual.Set(later);
  sb->ClearLog();
  const int balloons = shell.main.托盘图标1.BalloonCount();
  On时钟2Timer(shell);
  EXPECT_FALSE(shell.main.超级列表框1.ContainsOrder(due)) << "given up";
  size_t duePosts = 0;
  for (const auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) {
    duePosts += r.method == "POST" && r.query == "tradeID=" + due ? 1 : 0;
  }
  EXPECT_EQ(duePosts, 0u);
  ASSERT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1);
  const std::string balloon = shell.main.托盘图标1.LastBalloon().text;
  const std::string failedOnce = Local("，1 个失败");
  ASSERT_GE(balloon.size(), failedOnce.size());
  EXPECT_EQ(balloon.substr(balloon.size() - failedOnce.size()), failedOnce) << LocalToUtf8(balloon);
  for (const std::string& order : sb->RatedOrders()) EXPECT_NE(order, due);
}

// ---------------------------------------------------------------------------------------------
// The refresh: orders that appeared are added, orders that went are removed from both lists,
// the others keep their deal times, and only the new rows are fetched.

TEST_F(UnattendedTest, RefreshAddsNewOrdersDropsVanishedOnesAndFetchesOnlyTheNew) {
  const std::string later = SeedOrder(3), goneUnrated = SeedOrder(7), goneRated = SeedOrder(10);
  Command("hide-order " + later);
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  const ListShot before1 = Shot(shell.main.超级列表框1), before2 = Shot(shell.main.超级列表框2);
  ASSERT_EQ(before1.rows.count(later), 0u);
  ASSERT_EQ(before1.rows.count(goneUnrated), 1u);
  ASSERT_EQ(before2.rows.count(goneRated), 1u);

  Command("show-order " + later);
  Command("hide-order " + goneUnrated);
  Command("hide-order " + goneRated);
  sb->ClearLog();
  On时钟3Timer(shell);
  // One reading that misses an order proves nothing yet: its rows stay until the next one.
  std::set<std::string> expected1 = OrderSet(before1), expected2 = OrderSet(before2);
  expected1.insert(later);
  EXPECT_EQ(OrderSet(Shot(shell.main.超级列表框1)), expected1);
  EXPECT_EQ(OrderSet(Shot(shell.main.超级列表框2)), expected2);
  EXPECT_EQ(DetailQueries(), std::vector<std::string>{"bizOrderId=" + later});
  On时钟3Timer(shell);

  const ListShot after1 = Shot(shell.main.超级列表框1), after2 = Shot(shell.main.超级列表框2);
  expected1.erase(goneUnrated);
  expected2.erase(goneRated);
  EXPECT_EQ(OrderSet(after1), expected1);
  EXPECT_EQ(after1.orders.size(), expected1.size());
  EXPECT_EQ(OrderSet(after2), expected2);
  EXPECT_EQ(after2.orders.size(), expected2.size());
  for (const auto& [order, cells] : after1.rows) {
    if (order != later) {
      EXPECT_EQ(cells, before1.rows.at(order)) << order;
    }
  }
  EXPECT_FALSE(after1.rows.at(later)[2].empty());
  EXPECT_EQ(DetailQueries(), std::vector<std::string>{"bizOrderId=" + later});
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 4u);  // 15 + 4 orders, twice
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
}

// A refresh whose reading fails changes no list, the keep-alive and the auto-rater run on, and
// the reading is tried again after the backoff (1, 2, 4 minutes for three in a row); the browser
// is left alone.
TEST_F(UnattendedTest, RefreshWhoseQueryFailsLeavesTheListsAndTriesAgainLater) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  const ListShot before1 = Shot(shell.main.超级列表框1), before2 = Shot(shell.main.超级列表框2);
  struct Case {
    const char* kind;
    SandboxFaultOptions options;
    int retryMinutes;
  };
  for (const Case& c : {Case{"empty", {}, 1}, Case{"stall", SandboxFaultOptions().Ms(kStallMs), 2}, Case{"error", {}, 4}}) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(sb->SetFault(SandboxTarget::kQuery, c.kind, c.options));
    Command("hide-order " + SeedOrder(2));
    browser.navigations.clear();
    sb->ClearLog();
    On时钟3Timer(shell);
    EXPECT_EQ(Shot(shell.main.超级列表框1), before1);
    EXPECT_EQ(Shot(shell.main.超级列表框2), before2);
    EXPECT_TRUE(DetailQueries().empty());
    EXPECT_TRUE(browser.navigations.empty());
    EXPECT_FALSE(shell.session.login.IsLost());
    EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
    EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
    EXPECT_EQ(shell.main.时钟3.Interval(), c.retryMinutes * 60'000);
    EXPECT_EQ(Status(), Local("读取订单失败，" + std::to_string(c.retryMinutes) + " 分钟后重试。"));
    Command("show-order " + SeedOrder(2));
  }
  // With the marketplace answering again, the lists are read anew: the failed readings above did
  // not count as missing the order, so it goes after two that do.
  sb->ClearFaults();
  Command("hide-order " + SeedOrder(2));
  On时钟3Timer(shell);
  EXPECT_TRUE(shell.main.超级列表框1.ContainsOrder(SeedOrder(2)));
  On时钟3Timer(shell);
  EXPECT_FALSE(shell.main.超级列表框1.ContainsOrder(SeedOrder(2)));
}

// A refresh waits while a rating command or a modal window is open, and runs once they are shut.
TEST_F(UnattendedTest, RefreshWaitsForAnOpenCommandOrWindow) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  size_t queriesInside = 0;
  int intervalInside = -1;
  windows.whileSecondaryOpen = [&] {
    sb->ClearLog();
    On时钟3Timer(shell);
    queriesInside = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size();
    intervalInside = shell.main.时钟3.Interval();
  };
  shell.main.超级列表框2.SelectOnly(0);
  On超级列表框2DoubleClicked(shell);
  ASSERT_EQ(windows.secondaryOpened, 1);
  EXPECT_EQ(queriesInside, 0u);
  EXPECT_EQ(intervalInside, kRefreshRetryMs);

  // The configuration window, opened with its button.
  struct ConfigOpener : RecordingWindows {
    std::function<void()> whileConfigOpen;
    void OpenConfigWindowModal() override { whileConfigOpen(); }
  } opener;
  opener.whileConfigOpen = [&] {
    sb->ClearLog();
    On时钟3Timer(shell);
    queriesInside = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size();
    intervalInside = shell.main.时钟3.Interval();
  };
  shell.services.windows = &opener;
  intervalInside = -1;
  On超级按钮3Clicked(shell);
  shell.services.windows = &windows;
  EXPECT_EQ(queriesInside, 0u);
  EXPECT_EQ(intervalInside, kRefreshRetryMs);

  sb->ClearLog();
  On时钟3Timer(shell);
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 2u);
  ExpectTimersRunning();
}

// The deadline reader sends the browser to the detail page when a detail request fails, and goes
// on when the archived detail page loads there. When the marketplace answers that page with an
// error too, nothing loads: the lists are still read again after one refresh interval, and the
// order gets its deal time then.
TEST_F(UnattendedTest, ADetourToAnErrorPageIsLeftAfterOneRefreshInterval) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  OrderList& list1 = shell.main.超级列表框1;
  const std::string undated = SeedOrder(1);
  auto rowOf = [&] {
    for (int r = 0; r < list1.RowCount(); ++r)
      if (list1.Text(r, 0) == undated) return r;
    return -1;
  };
  ASSERT_GE(rowOf(), 0);
  test::ForgetDealTime(list1, rowOf());
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "error"));
  browser.navigations.clear();

  ReadRatingDeadlines(shell);
  EXPECT_EQ(browser.navigations, std::vector<std::string>{TradeDetailUrl(shell.endpoints)});
  // The browser shows the marketplace's error page; no archived page will call the reader back.
  // The rows that have their deal time are kept alive and rated meanwhile.
  EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
  EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
  ASSERT_EQ(shell.main.时钟3.Interval(), kRefreshMs) << "nothing would read the lists again";

  sb->ClearFaults();
  On时钟3Timer(shell);
  ASSERT_GE(rowOf(), 0);
  EXPECT_FALSE(list1.Text(rowOf(), 2).empty());
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
}

// ---------------------------------------------------------------------------------------------
// A verification on one order's detail page that the seller does not answer for a long while.
// Meanwhile the keep-alive and the auto-rater go on with the rows that have their deal time, a
// refresh reads what it can without sending the browser anywhere (the seller may be typing the
// code), and the reader finishes by itself once the code is in.

class VerificationTest : public UnattendedTest {
 protected:
  // The usual seed, with a verification on the detail page of `verified`.
  void SetUp() override {
    std::ifstream in(std::string(kDataDir) + "/reliability/seed.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string seed = text.str();
    const std::string key = "\"order\": \"" + kVerified + "\",";
    const size_t at = seed.find(key);
    ASSERT_NE(at, std::string::npos);
    seed.insert(at + key.size(), " \"verify\": true,");
    const std::string path = seedDir.path() + "/seed.json";
    std::ofstream(path) << seed;
    StartSandbox(path);
    if (HasFatalFailure()) return;
    WatchLogin(shell);
  }

  int RowOf(const std::string& order) const {
    const OrderList& list = shell.main.超级列表框1;
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.Text(r, 0) == order) return r;
    return -1;
  }

  std::set<std::string> Undated() const {
    std::set<std::string> out;
    const OrderList& list = shell.main.超级列表框1;
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.Text(r, 2).empty()) out.insert(list.Text(r, 0));
    return out;
  }

  void ExpectNoBrowserMove() const {
    EXPECT_TRUE(browser.navigations.empty()) << browser.navigations.front();
    EXPECT_TRUE(browser.visible);
    for (const std::string& call : browser.calls) EXPECT_TRUE(call != "hide" && call != "bottom") << call;
  }

  const std::string kVerified = SeedOrder(8);  // 7.7 days left; older orders are read before it
  TempDir seedDir;
};

TEST_F(VerificationTest, LeavesAutoRatingRunningAndTheSellersPageAloneUntilTheCodeIsIn) {
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  HomePageLoads();
  ASSERT_GE(RowOf(kVerified), 0);
  EXPECT_EQ(browser.navigations, std::vector<std::string>{TradeDetailUrl(shell.endpoints)});
  ExpectTimersRunning();

  // The marketplace answers the detail page with its verification, and nobody types the code.
  const std::string check = sb->Url(SandboxHost::kSecurity, "/query.htm?from=trade_detail");
  browser.Load(check, "<html>check</html>");
  OnMainDocumentLoaded(shell);
  ASSERT_TRUE(browser.visible);
  EXPECT_EQ(Status(), Local(txt::kEnterVerificationCode));

  // The auto-rater rates every due row that has its deal time.
  shell.globals.AutoRateDays = 5;
  std::set<std::string> due;
  const OrderList& list1 = shell.main.超级列表框1;
  for (int r = 0; r < list1.RowCount(); ++r)
    if (list1.At(r).dealTime && list1.At(r).daysLeftTenths < 50) due.insert(list1.At(r).number);
  ASSERT_EQ(due.size(), 4u);
  On时钟2Timer(shell);
  const std::vector<std::string> rated = sb->RatedOrders();
  EXPECT_EQ(std::set<std::string>(rated.begin(), rated.end()), due);
  EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
  On时钟1Timer(shell);
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);

  // A refresh meanwhile reads every row it can and leaves the verification on screen.
  browser.navigations.clear();
  browser.calls.clear();
  const std::set<std::string> undated = Undated();
  ASSERT_GT(undated.size(), 1u);
  sb->ClearLog();
  On时钟3Timer(shell);
  ExpectNoBrowserMove();
  EXPECT_EQ(browser.address, check);
  std::set<std::string> asked;
  for (const std::string& q : DetailQueries()) asked.insert(q.substr(q.find('=') + 1));
  EXPECT_EQ(asked, undated);
  EXPECT_EQ(Undated(), std::set<std::string>{kVerified});
  EXPECT_EQ(Status(), Local(txt::kEnterVerificationCode));
  ExpectTimersRunning();

  // The seller types the code; the archived detail page loads and the reader finishes.
  sb->PassSecurityCheck();
  sb->ClearLog();
  browser.Load(sb->Url(SandboxHost::kArchive, "/trade/detail/trade_item_detail.htm"), "<html>detail</html>");
  OnMainDocumentLoaded(shell);
  EXPECT_EQ(DetailQueries(), std::vector<std::string>{"bizOrderId=" + kVerified});
  EXPECT_TRUE(Undated().empty());
  EXPECT_FALSE(browser.visible);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
}

// ---------------------------------------------------------------------------------------------
// A double-click during the deadline reader's pause rates and deletes a row above the next one
// to read: the rows below move up, and every one of them still gets its deal time.
TEST_F(UnattendedTest, ADoubleClickDuringTheReadersPauseLeavesNoRowWithoutItsDealTime) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  OrderList& list1 = shell.main.超级列表框1;
  std::vector<std::string> cleared;
  for (int r = 0; r < 3; ++r) {
    cleared.push_back(list1.Text(r, 0));
    test::ForgetDealTime(list1, r);
  }
  // During the pause after the first row is read, the seller double-clicks that row.
  loop.Post([this] {
    shell.main.超级列表框1.SelectOnly(0);
    On超级列表框1DoubleClicked(shell);
  });
  sb->ClearLog();
  ReadRatingDeadlines(shell);

  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{cleared[0]});
  EXPECT_FALSE(list1.ContainsOrder(cleared[0]));
  EXPECT_EQ(DetailQueries(), (std::vector<std::string>{"bizOrderId=" + cleared[0], "bizOrderId=" + cleared[1],
                                                      "bizOrderId=" + cleared[2]}));
  for (int r = 0; r < list1.RowCount(); ++r) EXPECT_FALSE(list1.Text(r, 2).empty()) << list1.Text(r, 0);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  ExpectTimersRunning();
}

// ---------------------------------------------------------------------------------------------
// An order leaves page 1 after it was read (rated on the marketplace's site), and the first order
// of page 2 moves up onto page 1 before page 2 is read: the reading misses an order that is
// still there. Its row stays; a row goes only when two readings in a row miss its order.
TEST_F(UnattendedTest, ARefreshKeepsTheRowOfAnOrderThatMovedToAPageAlreadyRead) {
  ASSERT_NO_FATAL_FAILURE(FirstLogin());
  const ListShot before1 = Shot(shell.main.超级列表框1), before2 = Shot(shell.main.超级列表框2);
  std::set<std::string> listed = OrderSet(before1);
  listed.merge(OrderSet(before2));
  const std::string gone = SeedOrder(1);  // the newest: on page 1
  std::set<std::string> read;
  auto fetch = [&](int32_t page) {
    std::string body = PostSoldItemsQuery(shell, page);
    for (const SoldOrder& o : ParseSoldItemsPage(body).orders) read.insert(o.orderNumber);
    if (page == 1) Command("hide-order " + gone);
    return body;
  };
  RefreshSoldOrdersWith(shell, fetch);
  std::set<std::string> missed;
  for (const std::string& order : listed)
    if (read.count(order) == 0) missed.insert(order);
  ASSERT_EQ(missed.size(), 1u) << "the order that moved up";
  const std::string moved = *missed.begin();
  ASSERT_NE(moved, gone) << "read on page 1 before it went";

  // Its row stays, as it was, and so does every other.
  EXPECT_EQ(Shot(shell.main.超级列表框1), before1);
  EXPECT_EQ(Shot(shell.main.超级列表框2), before2);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));

  // The next readings find the moved order again; the gone one is missed twice, and only then
  // does its row go.
  auto listedNow = [&](const std::string& order) {
    return shell.main.超级列表框1.ContainsOrder(order) || shell.main.超级列表框2.ContainsOrder(order);
  };
  On时钟3Timer(shell);
  EXPECT_TRUE(listedNow(gone));
  EXPECT_TRUE(listedNow(moved));
  On时钟3Timer(shell);
  EXPECT_FALSE(listedNow(gone));
  EXPECT_TRUE(listedNow(moved));
  EXPECT_EQ(shell.main.超级列表框1.RowCount() + shell.main.超级列表框2.RowCount(), static_cast<int>(listed.size()) - 1);

  // An order missed once and then read again starts its count afresh.
  Command("hide-order " + moved);
  On时钟3Timer(shell);
  Command("show-order " + moved);
  On时钟3Timer(shell);
  Command("hide-order " + moved);
  On时钟3Timer(shell);
  EXPECT_TRUE(listedNow(moved)) << moved;
}

}  // namespace
}  // namespace rovanta::test
