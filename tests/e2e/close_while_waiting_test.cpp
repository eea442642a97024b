// "×" pressed while a rating post waits for a stalled marketplace: the program cancels the post,
// logs out and ends within a second, the history keeps the post's row as 未知 (its outcome is not
// known), and the status bar said why the window did not answer.
//
// The program runs in a child process (this test program again, running the disabled test
// CloseWhileWaitingChild.DISABLED_Run), so that its real end can be watched from outside.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/history_binding.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/super_button_widget.h"
#include "cookies/read_cookies.h"
#include "e2e/seller_actions.h"
#include "history/rating_history.h"
#include "platform/cookie_store.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::Env;
namespace target = test::SandboxTarget;

constexpr int kStallMs = 10'000;    // the post's reply, far later than the seller's patience
constexpr int kClickAfterMs = 2500;  // from the double-click: the post has waited over a second

// The name of a Set-Cookie line's cookie.
std::string CookieName(const std::string& setCookie) { return setCookie.substr(0, setCookie.find('=')); }

TEST(CloseWhileWaiting, TheCloseButtonEndsTheProgramWithinASecondAndTheRowStaysUnknown) {
  auto sandbox = test::SandboxProcess::Start(std::string(test::kDataDir) + "/rating/seed.json");
  ASSERT_TRUE(sandbox);
  test::SellerChild child;
  // The login the child starts with, as the sandbox hands it out.
  const std::vector<std::string> login = sandbox->LogIn();
  ASSERT_FALSE(login.empty());
  std::string lines;
  for (const std::string& l : login) lines += l + "\n";
  test::TempDir::Write(child.programDir.File("login-cookies.txt"), lines);
  ASSERT_TRUE(sandbox->SetFault(target::kRatingPost, "stall", test::SandboxFaultOptions().Ms(kStallMs).Times(1)));
  sandbox->ClearLog();
  ASSERT_TRUE(child.Start(*sandbox, "CloseWhileWaitingChild.DISABLED_Run", "close_while_waiting.log"));
  const std::optional<int> status = child.process.Wait(std::chrono::minutes(3));
  const std::string notes = test::TempDir::Read(child.result);
  const std::string log = test::TempDir::Read(child.log);
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << notes << "\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status) << "\n" << notes << "\n" << log;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << notes << "\n" << log;

  EXPECT_NE(notes.find("rating started\n"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("double-click returned"), std::string::npos) << "the program outlived the click\n" << notes;
  // Ended inside the wait: the history's file closed whole, the row of the post still 未知.
  EXPECT_NE(notes.find("history 1002 unknown\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("status waiting\n"), std::string::npos) << notes;
  const size_t at = notes.find("ended after ");
  ASSERT_NE(at, std::string::npos) << notes;
  const int ms = std::stoi(notes.substr(at + 12));
  EXPECT_LT(ms, 1000) << notes;
  std::printf("from the close button's click to the program's end: %d ms\n", ms);
  // The login's cookies were expired before the end.
  const size_t left = notes.find("cookies left: ");
  ASSERT_NE(left, std::string::npos) << notes;
  const std::string cookies = notes.substr(left, notes.find('\n', left) - left);
  for (const std::string& l : login) {
    EXPECT_EQ(cookies.find(CookieName(l) + "="), std::string::npos) << cookies;
  }
  // The post had reached the marketplace and was cut off while it stalled.
  int posts = 0;
  for (const auto& r : sandbox->RequestsTo("rate", "/remarkBuyer.jhtml")) posts += r.method == "POST";
  EXPECT_EQ(posts, 1);
}

// ---------------------------------------------------------------------------------------------
// The child: the program with its real end, a logged-in seller with two orders in the list.

QMouseEvent* Mouse(QEvent::Type type, QWidget* widget, QPoint at) {
  const QPointF local(at);
  return new QMouseEvent(type, local, local, widget->mapToGlobal(local), Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

TEST(CloseWhileWaitingChild, DISABLED_Run) {
  const std::string programDir = Env("ROVANTA_E2E_PROGRAM_DIR");
  if (programDir.empty()) GTEST_SKIP() << "runs only as the child of CloseWhileWaiting";
  const test::Notes notes(Env("ROVANTA_E2E_RESULT"));
  const std::string nick = Utf8ToLocal(Env("ROVANTA_E2E_NICK"));

  test::ChildQtApplication qtApp;
  Application* appPtr = nullptr;
  std::atomic<int64_t> clickedAtMs{0};
  ApplicationOptions options;
  options.programDir = programDir;
  options.exeFileName = "rovanta";
  options.atImmediateExit = [&] {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    notes.Add("ended after " + std::to_string(now - clickedAtMs.load()) + " ms");
    Application& app = *appPtr;
    notes.Add(app.ShellState().main.状态条1.Text(1) == Local(txt::kWaitingForMarket) ? "status waiting"
                                                                                    : "status other");
    notes.Add("cookies left: " + ReadCookies(app.Cookies(), app.ShellState().endpoints.cookieDomain));
    RatingHistory reopened;
    static_cast<void>(reopened.Use(programDir, nick));
    for (const RatingRecord& r : reopened.Page({}, 0, 10)) {
      notes.Add("history " + r.orderNumber + " " +
                (r.result == RatingResult::kUnknown ? "unknown" : r.result == RatingResult::kFailed ? "failed" : "succeeded"));
    }
  };
  Application app(options);
  appPtr = &app;
  app.Start();
  Shell& shell = app.ShellState();
  const QUrl loginUrl(QString::fromStdString("https://" + shell.endpoints.login + "/member/login.jhtml"));
  std::string line;
  std::istringstream lines(test::TempDir::Read(programDir + "/login-cookies.txt"));
  while (std::getline(lines, line)) {
    if (!line.empty()) app.Cookies().StoreFromResponse(loginUrl, line);
  }
  shell.globals.SellerNick = nick;
  shell.globals.GeneralGoodReview = Local("好评");
  shell.main.超级列表框1.InsertTop({"1001"});
  shell.main.超级列表框1.InsertTop({"1002"});
  shell.main.超级列表框1.SetVisible(true);
  shell.main.超级列表框1.SelectOnly(0);

  // "×" pressed and let go while the post stalls, as the window system delivers it then.
  SuperButtonWidget* close = app.MainWidget()->超级按钮1;
  const QPoint centre = close->rect().center();
  QMouseEvent* press = Mouse(QEvent::MouseButtonPress, close, centre);
  QMouseEvent* release = Mouse(QEvent::MouseButtonRelease, close, centre);
  std::thread seller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kClickAfterMs));
    clickedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    QCoreApplication::postEvent(close, press);
    QCoreApplication::postEvent(close, release);
  });
  notes.Add("rating started");
  OrderListView* list = app.MainWidget()->超级列表框1;
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(0).center());
  notes.Add("double-click returned: " + shell.main.状态条1.Text(1));
  seller.join();
  ADD_FAILURE() << "the program did not end from inside the wait";
}

}  // namespace
}  // namespace rovanta
