// A login the marketplace ends while the tool runs, in the real browser against the sandbox: the
// keep-alive notices it through its own timer, the timers stop, the status bar and a tray
// balloon say so, the browser comes up on the login page; the seller logs in again in the same
// window and the lists and timers are back as before, with nothing rated in between.
//
// The program runs in a child process (this test program again, running the disabled test
// LostLoginChild.DISABLED_Run), so that its end through the close button can be watched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWebEngineView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/application.h"
#include "support/browser_driver.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "support/qt_wait.h"
#include "app/start_up.h"
#include "app/super_button_widget.h"
#include "app/web_browser.h"
#include "e2e/seller_actions.h"
#include "orders/rating_deadlines.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::WaitFor;

constexpr const char* kChildFilter = "LostLoginChild.DISABLED_Run";

TEST(LostLogin, NoticedAndTheSellerLogsInAgainInTheSameWindow) {
  auto sandbox = test::SandboxProcess::Start(std::string(test::kDataDir) + "/reliability/seed.json");
  ASSERT_TRUE(sandbox);
  test::SellerChild child;
  ASSERT_TRUE(child.Start(*sandbox, kChildFilter, "lost_login.log"));
  std::string notes;
  ASSERT_TRUE(child.EndsCleanly(std::chrono::minutes(4), notes));

  // Two logins through the browser's form; the keep-alive after the logout was sent to the login
  // page; the rating host was never asked anything.
  size_t loginPosts = 0;
  for (const auto& r : sandbox->RequestsTo("login", "/member/login.jhtml")) loginPosts += r.method == "POST" ? 1 : 0;
  EXPECT_EQ(loginPosts, 2u);
  bool keepAliveRedirected = false;
  for (const auto& r : sandbox->RequestLog()) {
    keepAliveRedirected |= r.hostLabel == "trade" && r.method == "GET" && r.path == "/trade/itemlist/list_sold_items.htm";
  }
  EXPECT_TRUE(keepAliveRedirected);
  EXPECT_TRUE(sandbox->RequestsTo("rate", "/remarkBuyer.jhtml").empty());
  EXPECT_TRUE(sandbox->RatedOrders().empty());
}

// ---------------------------------------------------------------------------------------------
// The child: the program itself.

void Note(const std::string& line) { std::ofstream(test::Env("ROVANTA_E2E_RESULT"), std::ios::app) << line << "\n"; }

std::set<std::string> Orders(const OrderList& list) {
  std::set<std::string> out;
  for (int r = 0; r < list.RowCount(); ++r) out.insert(list.Text(r, 0));
  return out;
}

// Ends every session of the sandbox through its control host, as the marketplace ends a login.
bool EndLoginOnTheMarketplace(const Endpoints& endpoints) {
  const std::string port = endpoints.home.substr(endpoints.home.rfind(':'));
  CookieStore none;
  HttpOptions options;
  options.extraCaFile = endpoints.caFile;
  HttpRequester admin(none, options);
  admin.Open("POST", "https://admin.market.localhost" + port + "/", false);
  admin.Send("logout\n");
  return admin.ResponseBody().rfind("ok", 0) == 0;
}

TEST(LostLoginChild, DISABLED_Run) {
  const std::string programDir = test::Env("ROVANTA_E2E_PROGRAM_DIR");
  if (programDir.empty()) GTEST_SKIP() << "runs only as the child of LostLogin";
  const std::string nick = test::Env("ROVANTA_E2E_NICK");
  const std::string password = test::Env("ROVANTA_E2E_PASSWORD");

  test::ChildQtApplication qtApp;
  ApplicationOptions options;
  options.programDir = programDir;
  options.exeFileName = "rovanta";
  Application app(options);
  app.Start();
  MainWindow* main = app.MainWidget();
  WebBrowser* browser = app.MainBrowser();
  Shell& shell = app.ShellState();

  // A first login, to the end of the reading.
  ASSERT_TRUE(WaitFor([&] { return test::StatusIs(app, txt::kStartedPleaseLogIn); }, 60000));
  ASSERT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 10000));
  test::TypeLoginAndSubmit(browser->Page(), nick, password);
  ASSERT_TRUE(WaitFor([&] { return test::StatusIs(app, txt::kReadingDone); }, 120000)) << shell.main.状态条1.Text(1);
  EXPECT_FALSE(browser->IsVisible());
  const std::set<std::string> list1 = Orders(shell.main.超级列表框1), list2 = Orders(shell.main.超级列表框2);
  const int rows1 = shell.main.超级列表框1.RowCount(), rows2 = shell.main.超级列表框2.RowCount();
  EXPECT_EQ(rows1, 16);
  EXPECT_EQ(rows2, 4);
  Note("first login read");

  // The marketplace ends the login; the keep-alive comes round (sooner than its ten minutes).
  ASSERT_TRUE(EndLoginOnTheMarketplace(shell.endpoints));
  const int balloons = shell.main.托盘图标1.BalloonCount();
  shell.main.时钟1.SetInterval(200);
  ASSERT_TRUE(WaitFor([&] { return test::StatusIs(app, txt::kLoginLost); }, 20000)) << shell.main.状态条1.Text(1);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.时钟3.Interval(), 0);
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1);
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(txt::kLoginLost));
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().kind, 2);

  // The same browser, above the lists, on the login page switched to its password form.
  EXPECT_EQ(app.MainBrowser(), browser);
  EXPECT_TRUE(browser->IsVisible());
  const QObjectList& siblings = browser->View()->parentWidget()->children();
  EXPECT_GT(siblings.indexOf(static_cast<QObject*>(browser->View())), siblings.indexOf(static_cast<QObject*>(main->超级列表框1)));
  ASSERT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 20000));
  EXPECT_NE(browser->Address().find(shell.endpoints.login + "/member/login.jhtml"), std::string::npos) << browser->Address();
  EXPECT_TRUE(test::StatusIs(app, txt::kLoginLost)) << shell.main.状态条1.Text(1);

  // The auto-rater comes round too, and rates nothing while the login is gone.
  shell.globals.AutoRateDays = 5;
  shell.main.时钟2.SetInterval(100);
  test::Spin(600);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), rows1);
  Note("lost login shown");

  // The seller logs in again in the same window.
  test::TypeLoginAndSubmit(browser->Page(), nick, password);
  ASSERT_TRUE(WaitFor([&] { return test::StatusIs(app, txt::kReadingDone); }, 120000)) << shell.main.状态条1.Text(1);
  EXPECT_FALSE(browser->IsVisible());
  EXPECT_EQ(Orders(shell.main.超级列表框1), list1);
  EXPECT_EQ(Orders(shell.main.超级列表框2), list2);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), rows1) << "no order twice";
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), rows2);
  EXPECT_EQ(shell.main.时钟1.Interval(), kKeepAliveIntervalMs);
  EXPECT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
  EXPECT_EQ(shell.main.时钟3.Interval(), 30 * 60'000);
  Note("logged in again");

  Note(::testing::Test::HasFailure() ? "checks failed" : "checks passed");
  QTest::mouseClick(main->超级按钮1, Qt::LeftButton);
  ADD_FAILURE() << "the program went on after the close button";
}

}  // namespace
}  // namespace rovanta
