// The login watch against the sandbox: a reply that failed proves nothing about the login; the
// home page is asked, and only what it shows ends the login.
#include <gtest/gtest.h>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "orders/rating_deadlines.h"
#include "rating/rating_timers.h"
#include "reliability/reliability_fixture.h"
#include "shell/login_check.h"
#include "test_paths.h"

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
    shell.globals.SellerNick.clear();
    shell.globals.SellerUserId.clear();
    const std::string home = sb->Url(SandboxHost::kHome, "/my_taobao.htm");
    browser.address = home;
    OnMainBeforeNavigate(shell);
    browser.Load(home, HomePage());
    OnMainDocumentLoaded(shell);
    ASSERT_EQ(Status(), Local(txt::kReadingDone));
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
  EXPECT_EQ(shell.main.时钟4.Interval(), 0);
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

}  // namespace
}  // namespace rovanta::test
