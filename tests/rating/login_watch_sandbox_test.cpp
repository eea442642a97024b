// The login watch against the sandbox: a reply that failed proves nothing about the login; the
// home page is asked, and only what it shows ends the login.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>

#include "account/avatar_icon.h"
#include "account/login_pages.h"
#include "account/login_watch.h"
#include "orders/rating_deadlines.h"
#include "orders/refresh_orders.h"
#include "platform/diagnostic_log.h"
#include "rating/rating_commands.h"
#include "shell/chrome.h"
#include "rating/rating_timers.h"
#include "support/reliability_fixture.h"
#include "shell/login_check.h"
#include "support/manual_clock.h"
#include "text/charset.h"
#include "test_paths.h"
#include "support/listed_orders.h"

namespace rovanta::test {
namespace {

constexpr int kRefreshMs = 30 * 60'000;

class LoginWatchTest : public MarketShellTest {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    WatchLogin(shell);
    // A first login as the browser brings it: profile, query, deadline reader, timers.
    ASSERT_NO_FATAL_FAILURE(LogInThroughHomePage());
    browser.navigations.clear();
    browser.calls.clear();
    shell.globals.AutoRateDays = 5;  // four orders of the seed are due
  }

  void ExpectTimersRunning() const {
    EXPECT_GT(shell.main.时钟1.Interval(), 0);
    EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
    EXPECT_EQ(shell.main.时钟3.Interval(), kRefreshMs);
  }
  size_t HomeRequests() const { return sb->RequestsTo("www", "/my_taobao.htm").size(); }
  size_t RatingPosts() const {
    size_t n = 0;
    for (const auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) n += r.method == "POST" ? 1 : 0;
    return n;
  }
  static std::string Silent(int minutes) {
    return Local(txt::kMarketSilentPrefix) + std::to_string(minutes) + Local(txt::kMarketSilentSuffix);
  }
};

struct KeepAliveFault {
  const char* name;
  const char* kind;
  SandboxFaultOptions options;
};

void PrintTo(const KeepAliveFault& f, std::ostream* os) { *os << f.name; }

class FailedKeepAliveTest : public LoginWatchTest, public testing::WithParamInterface<KeepAliveFault> {};

// One keep-alive meets a fault while the session is good: nothing stops, the home page is asked
// once right after, and the auto-rater's next run still reaches the marketplace.
TEST_P(FailedKeepAliveTest, TimersGoOnAndLaterRatingsReachTheMarket) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, GetParam().kind, SandboxFaultOptions(GetParam().options).Times(1)));
  sb->ClearLog();
  On时钟1Timer(shell);
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
  ExpectTimersRunning();
  EXPECT_EQ(shell.main.时钟4.Interval(), kLoginCheckNowMs) << "the home page is asked at once";
  EXPECT_EQ(HomeRequests(), 0u) << "not while the keep-alive's own reply is being read";
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  EXPECT_TRUE(browser.navigations.empty());

  On时钟4Timer(shell);
  EXPECT_EQ(HomeRequests(), 1u);
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(shell.main.时钟4.Interval(), 0);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  EXPECT_TRUE(browser.navigations.empty());
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, "") << "nothing to tell the seller";
  ExpectTimersRunning();

  On时钟2Timer(shell);
  EXPECT_EQ(RatingPosts(), 4u);
  EXPECT_EQ(sb->RatedOrders().size(), 4u);
  On时钟1Timer(shell);
  EXPECT_EQ(shell.main.时钟4.Interval(), 0) << "a good keep-alive raises no doubt";
}

const KeepAliveFault kKeepAliveFaults[] = {
    {"ErrorPage", "error", {}},
    {"EmptyReply", "empty", {}},
    {"Stall", "stall", SandboxFaultOptions().Ms(kStallMs)},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailedKeepAliveTest, testing::ValuesIn(kKeepAliveFaults),
                         [](const testing::TestParamInfo<KeepAliveFault>& info) { return info.param.name; });

// While the home page itself does not answer, the check backs off (1, 2, 4, 8 minutes, then the
// keep-alive's interval) and says so; the timers run on, and the text goes once it answers.
TEST_F(LoginWatchTest, ConfirmationWithoutAnswerBacksOffAndSaysSo) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, "error", SandboxFaultOptions().Times(1)));
  On时钟1Timer(shell);
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kHome, "error", SandboxFaultOptions().Times(6)));
  for (int minutes : {1, 2, 4, 8, 10, 10}) {
    SCOPED_TRACE(minutes);
    On时钟4Timer(shell);
    EXPECT_FALSE(shell.session.login.IsLost());
    EXPECT_EQ(Status(), Silent(minutes));
    EXPECT_EQ(shell.main.时钟4.Interval(), minutes * 60'000);
    ExpectTimersRunning();
  }
  // A keep-alive failing meanwhile does not start the back-off again.
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, "empty", SandboxFaultOptions().Times(1)));
  On时钟1Timer(shell);
  EXPECT_EQ(shell.main.时钟4.Interval(), 10 * 60'000);

  On时钟4Timer(shell);
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟4.Interval(), 0);
  EXPECT_TRUE(browser.navigations.empty());
  On时钟2Timer(shell);
  EXPECT_EQ(RatingPosts(), 4u);
}

// The home page keeps failing while the sold-items page answers again: that answer settles it.
TEST_F(LoginWatchTest, AGoodKeepAliveSettlesTheDoubtWhileTheHomePageIsSilent) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, "error", SandboxFaultOptions().Times(1)));
  On时钟1Timer(shell);
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kHome, "error"));
  On时钟4Timer(shell);
  ASSERT_EQ(Status(), Silent(1));
  On时钟1Timer(shell);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟4.Interval(), 0);
  EXPECT_FALSE(shell.session.loginDoubt.pending);
  EXPECT_FALSE(shell.session.login.IsLost());
  ExpectTimersRunning();
}

// What the confirming home page shows decides: the login host, or the login page's own marker
// on whatever host, is the lost login; the security-check host brings the browser up there.
struct Confirmation {
  const char* name;
  std::function<void(Shell&, SandboxProcess&)> arrange;
  bool lost;
  bool browserShown;
};

void PrintTo(const Confirmation& c, std::ostream* os) { *os << c.name; }

class ConfirmationTest : public LoginWatchTest, public testing::WithParamInterface<Confirmation> {};

TEST_P(ConfirmationTest, TheHomePageDecides) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, "empty", SandboxFaultOptions().Times(1)));
  On时钟1Timer(shell);
  ASSERT_EQ(shell.main.时钟4.Interval(), kLoginCheckNowMs);
  GetParam().arrange(shell, *sb);
  sb->ClearLog();
  On时钟4Timer(shell);
  EXPECT_EQ(shell.session.login.IsLost(), GetParam().lost);
  // Settled either way; a lost login is only reminded of from here.
  EXPECT_EQ(shell.main.时钟4.Interval(), GetParam().lost ? kLoginLostReminderMs : 0);
  EXPECT_EQ(browser.visible, GetParam().browserShown);
  if (GetParam().lost) {
    EXPECT_EQ(Status(), Local(txt::kLoginLost));
    EXPECT_EQ(shell.main.时钟1.Interval(), 0);
    EXPECT_EQ(shell.main.时钟2.Interval(), 0);
    EXPECT_EQ(shell.main.时钟3.Interval(), 0);
    EXPECT_EQ(browser.navigations, std::vector<std::string>{LoginPageUrl(shell.endpoints)});
  } else {
    ExpectTimersRunning();
  }
  if (GetParam().browserShown && !GetParam().lost) {
    ASSERT_EQ(browser.navigations.size(), 1u);
    EXPECT_TRUE(IsOnHost(browser.navigations[0], shell.endpoints.security));
    EXPECT_EQ(browser.calls.back(), "top");
  }
  On时钟2Timer(shell);
  EXPECT_EQ(RatingPosts(), GetParam().lost ? 0u : 4u);
}

const Confirmation kConfirmations[] = {
    {"LoggedInHomePage", [](Shell&, SandboxProcess&) {}, false, false},
    {"RedirectToTheLoginHost", [](Shell&, SandboxProcess& sb) { sb.ForgetSessions(); }, true, true},
    // The address alone would not tell: the marker in the page does.
    {"LoginPageMarkerOnAnotherHost",
     [](Shell& shell, SandboxProcess& sb) {
       sb.ForgetSessions();
       shell.endpoints.login = "elsewhere.invalid";
     },
     true, true},
    {"EndsOnTheSecurityCheck",
     [](Shell& shell, SandboxProcess& sb) { shell.endpoints.home = sb.Host(SandboxHost::kSecurity); }, false, true},
};

INSTANTIATE_TEST_SUITE_P(Pages, ConfirmationTest, testing::ValuesIn(kConfirmations),
                         [](const testing::TestParamInfo<Confirmation>& info) { return info.param.name; });

// The timers as their Qt binding runs them, on a simulated clock: (re)armed whenever SetInterval
// is called, firing every interval until stopped; no time passes inside a handler.
class SimulatedTimers {
 public:
  SimulatedTimers(Shell& shell, ManualClock& clock) : shell_(shell), clock_(clock), start_(clock.Now()) {
    Add("时钟1", shell.main.时钟1, [this] { On时钟1Timer(shell_); });
    Add("时钟2", shell.main.时钟2, [this] { On时钟2Timer(shell_); });
    Add("时钟3", shell.main.时钟3, [this] { On时钟3Timer(shell_); });
    Add("时钟4", shell.main.时钟4, [this] { On时钟4Timer(shell_); });
  }

  void RunFor(long long ms) {
    const long long end = nowMs_ + ms;
    for (;;) {
      Sync();
      Entry* next = nullptr;
      for (Entry& e : timers_) {
        if (e.model->Interval() > 0 && (!next || e.armedMs + e.model->Interval() < next->armedMs + next->model->Interval())) {
          next = &e;
        }
      }
      if (!next || next->armedMs + next->model->Interval() > end) break;
      SetNow(next->armedMs + next->model->Interval());
      next->armedMs = nowMs_;
      next->runsMs.push_back(nowMs_);
      next->fire();
    }
    SetNow(end);
  }

  long long NowMs() const { return nowMs_; }
  // When each run of the timer named so began, in simulated ms from the start.
  const std::vector<long long>& Runs(const std::string& name) const { return Find(name).runsMs; }
  static long long LongestGap(const std::vector<long long>& runs, long long from, long long to) {
    long long gap = 0, last = from;
    for (long long at : runs) {
      gap = std::max(gap, at - last);
      last = at;
    }
    return std::max(gap, to - last);
  }

 private:
  struct Entry {
    std::string name;
    Timer* model;
    std::function<void()> fire;
    uint64_t seen = 0;
    long long armedMs = 0;
    std::vector<long long> runsMs;
  };

  void Add(std::string name, Timer& model, std::function<void()> fire) {
    timers_.push_back(Entry{std::move(name), &model, std::move(fire), model.Restarts(), 0, {}});
  }
  void Sync() {
    for (Entry& e : timers_) {
      if (e.model->Restarts() == e.seen) continue;
      e.seen = e.model->Restarts();
      e.armedMs = nowMs_;
    }
  }
  void SetNow(long long ms) {
    nowMs_ = ms;
    clock_.Set(AddSeconds(start_, ms / 1000));
  }
  const Entry& Find(const std::string& name) const {
    for (const Entry& e : timers_) {
      if (e.name == name) return e;
    }
    throw std::out_of_range(name);
  }

  Shell& shell_;
  ManualClock& clock_;
  DateTime start_;
  long long nowMs_ = 0;
  std::vector<Entry> timers_;
};

DateTime LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

constexpr long long kMinuteMs = 60'000;

// The seller reads the lists every minute: the timers are left to run on the simulated clock.
class ShortRefreshTest : public LoginWatchTest {
 protected:
  void SetUp() override {
    LoginWatchTest::SetUp();
    if (HasFatalFailure()) return;
    shell.services.clock = &manualClock;
    shell.session.refreshMinutes = 1;
    StartBackgroundTimers(shell);  // as the first reading would have with this interval
    sim = std::make_unique<SimulatedTimers>(shell, manualClock);
  }
  size_t KeepAlives() const {
    size_t n = 0;
    for (const auto& r : sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm")) n += r.method == "GET" ? 1 : 0;
    return n;
  }

  ManualClock manualClock{LocalNow()};
  std::unique_ptr<SimulatedTimers> sim;
};

// Every reading stops and restarts the timers; none of them may push another back for ever.
TEST_F(ShortRefreshTest, ReadingsEveryMinuteStarveNeitherTheKeepAliveNorTheAutoRater) {
  sb->ClearLog();
  sim->RunFor(35 * kMinuteMs);
  EXPECT_GE(sim->Runs("时钟3").size(), 30u) << "the refresh ran every minute";
  EXPECT_GE(KeepAlives(), 3u) << "the keep-alive reached the marketplace";
  EXPECT_LE(SimulatedTimers::LongestGap(sim->Runs("时钟1"), 0, sim->NowMs()), kKeepAliveIntervalMs + 2 * kMinuteMs);
  EXPECT_LE(SimulatedTimers::LongestGap(sim->Runs("时钟2"), 0, sim->NowMs()), kAutoRateIntervalMs + 2 * kMinuteMs);
  EXPECT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
}

// The marketplace ends the login and from then on answers the query with an empty page: the
// refresh's reply puts the login in doubt, and the home page shows it gone within a minute.
TEST_F(ShortRefreshTest, AnEmptyQueryReplyAfterTheLoginEndedIsNoticed) {
  sim->RunFor(3 * kMinuteMs);
  ASSERT_FALSE(shell.session.login.IsLost());
  sb->ForgetSessions();
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kQuery, "empty"));
  const long long ended = sim->NowMs();
  browser.navigations.clear();
  sim->RunFor(3 * kMinuteMs);
  EXPECT_TRUE(shell.session.login.IsLost());
  EXPECT_EQ(Status(), Local(txt::kLoginLost));
  EXPECT_EQ(browser.navigations, std::vector<std::string>{LoginPageUrl(shell.endpoints)});
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.时钟3.Interval(), 0);
  ASSERT_FALSE(sim->Runs("时钟4").empty());
  EXPECT_LE(sim->Runs("时钟4").back() - ended, kMinuteMs + 1);
}

// Each request of the tool feeds the watch: a reply of it that is empty leads to the home page,
// which tells a good login from a lost one.
struct EmptyReplyCase {
  const char* name;
  const char* target;
  bool loginEnded;  // the marketplace has ended the login as well
  std::function<void(Shell&)> request;  // the seller's path to that request
};

void PrintTo(const EmptyReplyCase& c, std::ostream* os) { *os << c.name; }

class EveryRequestFeedsTheWatch : public LoginWatchTest, public testing::WithParamInterface<EmptyReplyCase> {};

TEST_P(EveryRequestFeedsTheWatch, AnEmptyReplyLeadsToTheHomePage) {
  const EmptyReplyCase& c = GetParam();
  // Every such request answers empty: the auto-rater asks for one form after another.
  ASSERT_TRUE(sb->SetFault(c.target, "empty"));
  if (c.loginEnded) sb->ForgetSessions();
  sb->ClearLog();
  c.request(shell);
  EXPECT_FALSE(shell.session.login.IsLost()) << "an empty reply alone proves nothing";
  ASSERT_EQ(shell.main.时钟4.Interval(), kLoginCheckNowMs);
  browser.navigations.clear();
  On时钟4Timer(shell);
  EXPECT_EQ(HomeRequests(), 1u);
  EXPECT_EQ(shell.session.login.IsLost(), c.loginEnded);
  EXPECT_EQ(Status() == Local(txt::kLoginLost), c.loginEnded);
  EXPECT_EQ(!browser.navigations.empty() && browser.navigations.back() == LoginPageUrl(shell.endpoints), c.loginEnded);
}

void Refresh(Shell& shell) { On时钟3Timer(shell); }
void ReadADeadline(Shell& shell) {
  test::ForgetDealTime(shell.main.超级列表框1, 0);  // an order whose deal time is still to be read
  On时钟3Timer(shell);
}
void AutoRate(Shell& shell) { On时钟2Timer(shell); }
void KeepAlive(Shell& shell) { On时钟1Timer(shell); }

const EmptyReplyCase kEmptyReplies[] = {
    {"Refresh_LoginHeld", SandboxTarget::kQuery, false, Refresh},
    {"Refresh_LoginEnded", SandboxTarget::kQuery, true, Refresh},
    {"DeadlineReader_LoginHeld", SandboxTarget::kDetail, false, ReadADeadline},
    {"DeadlineReader_LoginEnded", SandboxTarget::kDetail, true, ReadADeadline},
    {"RatingForm_LoginHeld", SandboxTarget::kRatingForm, false, AutoRate},
    {"RatingForm_LoginEnded", SandboxTarget::kRatingForm, true, AutoRate},
    // With the login ended the form before the post already ends on the login host.
    {"RatingReply_LoginHeld", SandboxTarget::kRatingPost, false, AutoRate},
    {"KeepAlive_LoginEnded", SandboxTarget::kKeepAlive, true, KeepAlive},
};

INSTANTIATE_TEST_SUITE_P(Requests, EveryRequestFeedsTheWatch, testing::ValuesIn(kEmptyReplies),
                         [](const testing::TestParamInfo<EmptyReplyCase>& info) { return info.param.name; });

// The window sits in the tray when the marketplace ends the login: the tray shows it and keeps
// saying it until the seller logs in again.
TEST_F(LoginWatchTest, ALoginLostWhileInTheTrayIsShownThereUntilTheNextLogin) {
  ManualClock manualClock{LocalNow()};
  shell.services.clock = &manualClock;
  SimulatedTimers sim(shell, manualClock);
  TrayIcon& tray = shell.main.托盘图标1;
  const std::string avatarIcon = tray.IconBytes();
  ASSERT_EQ(avatarIcon.size(), kAvatarIconBytes);
  ASSERT_FALSE(CarriesLoggedOutMark(avatarIcon));
  On超级按钮2Clicked(shell);
  ASSERT_FALSE(shell.main.window.IsVisible());
  const int balloonsBefore = tray.BalloonCount();

  sim.RunFor(5 * kMinuteMs);
  sb->ForgetSessions();
  sim.RunFor(2 * 60 * kMinuteMs);  // the keep-alive finds it within ten minutes, then two hours pass
  ASSERT_TRUE(shell.session.login.IsLost());
  EXPECT_TRUE(CarriesLoggedOutMark(tray.IconBytes()));
  const std::string& marked = tray.IconBytes();
  size_t changed = 0;
  for (size_t i = 0; i < marked.size(); ++i) changed += marked[i] != avatarIcon[i] ? 1 : 0;
  EXPECT_LT(changed, 15u * 15u * 3u) << "only the corner carries the mark";
  EXPECT_EQ(tray.Tip(), shell.globals.SellerNick + "\n" + Local(txt::kLoginLost));
  // One balloon when it was found, then one every 30 minutes: at least four in the two hours.
  EXPECT_GE(tray.BalloonCount() - balloonsBefore, 4);
  EXPECT_LE(tray.BalloonCount() - balloonsBefore, 5);
  EXPECT_EQ(tray.LastBalloon().text, Local(txt::kLoginLost));
  EXPECT_EQ(shell.main.时钟4.Interval(), kLoginLostReminderMs);
  EXPECT_TRUE(sb->RequestsTo("www", "/my_taobao.htm").size() <= 1) << "reminding asks the marketplace nothing";

  // The seller logs in again in the browser.
  sb->LogInto(cookies);
  const std::string home = sb->Url(SandboxHost::kHome, "/my_taobao.htm");
  browser.address = home;
  OnMainBeforeNavigate(shell);
  browser.Load(home, HomePage());
  OnMainDocumentLoaded(shell);
  ASSERT_FALSE(shell.session.login.IsLost());
  EXPECT_EQ(tray.IconBytes(), shell.main.window.IconBytes());
  EXPECT_FALSE(CarriesLoggedOutMark(tray.IconBytes()));
  EXPECT_EQ(tray.Tip().substr(0, tray.Tip().find('\n')), shell.globals.SellerNick);
  EXPECT_EQ(tray.Tip().find(Local(txt::kLoginLost)), std::string::npos);
  const int balloonsAfterLogin = tray.BalloonCount();
  sim.RunFor(2 * 60 * kMinuteMs);
  EXPECT_EQ(tray.BalloonCount() - balloonsAfterLogin, 0) << "no reminder once logged in";
}

// The seller leaves the buyer's rating page open (the secondary window, modal) for an hour: the
// refresh waits for it, but not for ever, and says so once per wait.
TEST_F(LoginWatchTest, ARefreshWaitsForAnOpenWindowTenMinutesAtMost) {
  ManualClock manualClock{LocalNow()};
  shell.services.clock = &manualClock;
  DiagnosticLog log(programDir.File("diagnostic.log"));
  shell.services.log = &log;
  SimulatedTimers sim(shell, manualClock);
  sim.RunFor(25 * kMinuteMs);

  OrderList& list2 = shell.main.超级列表框2;
  ASSERT_GE(list2.RowCount(), 2);
  const std::string rated = list2.Text(0, 0);
  const int rowsBefore = list2.RowCount();
  size_t readingsWhileOpen = 0;
  std::vector<long long> readingsAt;
  windows.whileSecondaryOpen = [&] {
    sb->ClearLog();
    const long long opened = sim.NowMs();
    const auto queries = [&] {
      size_t n = 0;
      for (const auto& r : sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm")) n += r.method == "POST" ? 1 : 0;
      return n;
    };
    for (int minute = 0; minute < 60; ++minute) {
      const size_t before = queries();
      sim.RunFor(kMinuteMs);
      if (queries() > before) readingsAt.push_back(sim.NowMs() - opened);
    }
    readingsWhileOpen = queries();
  };
  list2.SelectOnly(0);
  On超级列表框2DoubleClicked(shell);
  ASSERT_EQ(windows.secondaryOpened, 1);

  // Due 5 minutes after the window opened, read 10 minutes later; due again 30 minutes on.
  EXPECT_GE(readingsWhileOpen, 2u);
  ASSERT_FALSE(readingsAt.empty());
  EXPECT_LE(readingsAt.front(), 16 * kMinuteMs);
  EXPECT_GE(readingsAt.front(), 15 * kMinuteMs);
  // The rated order's row goes, wherever the readings put it; every other row stays.
  EXPECT_FALSE(list2.ContainsOrder(rated));
  EXPECT_EQ(list2.RowCount(), rowsBefore - 1);
  EXPECT_EQ(Status(), Local(txt::kBadRatedSeeBuyer));

  std::ifstream in(log.Path());
  int waitLines = 0;
  for (std::string line; std::getline(in, line);) waitLines += line.find("skipped=busy") != std::string::npos ? 1 : 0;
  EXPECT_GE(waitLines, 1);
  EXPECT_LE(waitLines, 2) << "one line per wait, not one every 5 s";
  shell.services.log = nullptr;
}

// The status bar's tooltip and the tray's second line say when the lists were read, when they
// will be read next, and what the auto-rater did today, counted in orders.
TEST_F(LoginWatchTest, TooltipsSayWhenTheListsWereReadAndWhatTheAutoRaterDidToday) {
  DateTime start = LocalNow();
  start.second = 0;
  if (start.hour == 23 && start.minute >= 50) start.minute = 0;  // the steps below stay on one day
  ManualClock manualClock{start};
  shell.services.clock = &manualClock;
  const auto at = [&](int minutes) { return AddSeconds(start, minutes * 60); };
  const auto hm = [](const DateTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return std::string(text);
  };
  const auto expectLine = [&](const std::string& utf8) {
    EXPECT_EQ(shell.main.状态条1.Tip(), Utf8ToLocal(utf8));
    EXPECT_EQ(shell.main.托盘图标1.Tip(), shell.globals.SellerNick + "\n" + Utf8ToLocal(utf8));
  };

  On时钟3Timer(shell);  // a refresh
  const std::string read = "上次读取 " + hm(at(0)) + "，下次 " + hm(at(30)) + "；";
  expectLine(read + "今天已自动评价 0 个，失败 0 个");

  // One post refused: three orders rated, one failed.
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingPost, "error", SandboxFaultOptions().Times(1)));
  manualClock.Set(at(1));
  On时钟2Timer(shell);
  ASSERT_EQ(sb->RatedOrders().size(), 3u);
  expectLine(read + "今天已自动评价 3 个，失败 1 个");
  // The same order refused again is still one order.
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingPost, "error", SandboxFaultOptions().Times(1)));
  manualClock.Set(at(2));
  On时钟2Timer(shell);
  expectLine(read + "今天已自动评价 3 个，失败 1 个");
  // Refused twice, the order waits five minutes for its next try.
  manualClock.Set(at(7));
  On时钟2Timer(shell);
  ASSERT_EQ(sb->RatedOrders().size(), 4u);
  expectLine(read + "今天已自动评价 4 个，失败 0 个");

  // With the refresh off there is no next reading to name.
  shell.session.refreshMinutes = 0;
  manualClock.Set(at(8));
  On时钟3Timer(shell);
  expectLine("上次读取 " + hm(at(8)) + "；今天已自动评价 4 个，失败 0 个");

  // A new day counts from nothing.
  manualClock.Set(at(24 * 60));
  On时钟2Timer(shell);
  expectLine("上次读取 " + hm(at(8)) + "；今天已自动评价 0 个，失败 0 个");

  // While the login is lost the tray says that instead; the status bar keeps the line.
  sb->ForgetSessions();
  On时钟1Timer(shell);
  ASSERT_TRUE(shell.session.login.IsLost());
  EXPECT_EQ(shell.main.状态条1.Tip(), Utf8ToLocal("上次读取 " + hm(at(8)) + "；今天已自动评价 0 个，失败 0 个"));
  EXPECT_EQ(shell.main.托盘图标1.Tip(), shell.globals.SellerNick + "\n" + Local(txt::kLoginLost));
}

}  // namespace
}  // namespace rovanta::test
