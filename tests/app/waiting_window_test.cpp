// The window while a request waits for a stalled marketplace: it still paints, the seller's
// clicks do not start anything, a timer that falls due runs once afterwards, and "×" pressed
// meanwhile still logs out and ends the program.
#include <gtest/gtest.h>

#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/order_list_view.h"
#include "support/qt_wait.h"
#include "app/status_bar_widget.h"
#include "app/super_button_widget.h"
#include "app/ui_reply_waiter.h"
#include "app/web_browser.h"
#include "cookies/read_cookies.h"
#include "platform/cookie_store.h"
#include "support/fakes.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

namespace target = test::SandboxTarget;

constexpr int kStallMs = 1500;

// Records the paint events that reach the main window (it or a widget of it) while the reply
// waiter is waiting.
class WaitWatcher : public QObject {
 public:
  WaitWatcher(QWidget* window, const UiReplyWaiter* waiter) : window_(window), waiter_(waiter) {
    qApp->installEventFilter(this);
  }
  int paintsWhileWaiting = 0;
  bool waitCursorShown = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && waiter_->IsWaiting() && widget && widget->window() == window_) {
      ++paintsWhileWaiting;
      const QCursor* cursor = QGuiApplication::overrideCursor();
      if (cursor && cursor->shape() == Qt::WaitCursor) waitCursorShown = true;
    }
    return false;
  }

 private:
  QWidget* window_;
  const UiReplyWaiter* waiter_;
};

// Input and window-system events made on the UI thread and posted from another one after a
// delay, as they arrive while the UI thread is inside a wait.
class LaterPoster {
 public:
  void Add(QObject* receiver, QEvent* event) { events_.emplace_back(receiver, event); }
  void PostAfter(int ms) {
    thread_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      for (auto& [receiver, event] : events_) QCoreApplication::postEvent(receiver, event);
      events_.clear();
      posted_ = true;
    });
  }
  bool Posted() const { return posted_; }
  ~LaterPoster() {
    if (thread_.joinable()) thread_.join();
    for (auto& [receiver, event] : events_) delete event;
  }

 private:
  std::vector<std::pair<QObject*, QEvent*>> events_;
  std::thread thread_;
  std::atomic<bool> posted_{false};
};

QMouseEvent* Mouse(QEvent::Type type, QWidget* widget, QPoint at) {
  const QPointF local(at);
  return new QMouseEvent(type, local, local, widget->mapToGlobal(local), Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

class WaitingWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    sb = test::SandboxProcess::Start(std::string(test::kDataDir) + "/rating/seed.json");
    ASSERT_TRUE(sb);
    app = test::StartApplicationOnSandbox(dir, program, *sb);
    Shell& shell = app->ShellState();
    shell.globals.GeneralGoodReview = Local("好评");
    // 1002 on top and selected; 1001 moves up into its place once 1002 has been rated.
    shell.main.超级列表框1.InsertTop({"1001"});
    shell.main.超级列表框1.InsertTop({"1002"});
    shell.main.超级列表框1.SetVisible(true);
    shell.main.超级列表框1.SelectOnly(0);
    ASSERT_TRUE(sb->SetFault(target::kRatingForm, "stall", test::SandboxFaultOptions().Ms(kStallMs).Times(1)));
    sb->ClearLog();
  }
  void TearDown() override {
    app.reset();
    sb.reset();
  }

  QWidget* List1Viewport() const { return app->MainWidget()->超级列表框1->viewport(); }
  QPoint Row0Centre() const { return app->MainWidget()->超级列表框1->RowRect(0).center(); }
  // Double-click on row 0 as the seller does it; returns when the rating handler has ended.
  void DoubleClickRow0() { QTest::mouseDClick(List1Viewport(), Qt::LeftButton, {}, Row0Centre()); }
  int Count(std::string_view hostLabel, std::string_view method) const {
    int n = 0;
    for (const auto& r : sb->RequestLog()) n += r.hostLabel == hostLabel && r.method == method;
    return n;
  }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<test::SandboxProcess> sb;
  std::unique_ptr<Application> app;
};

TEST_F(WaitingWindow, PaintsMeanwhileDropsTheSecondDoubleClickAndRunsTheDueTimerOnceAfterwards) {
  MainWindow* window = app->MainWidget();
  WaitWatcher watcher(window, app->Waiter());
  LaterPoster later;
  // Mid-wait: the window system uncovers the window, and the seller double-clicks row 0 again.
  later.Add(window->windowHandle(), new QExposeEvent(QRegion(window->rect())));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    later.Add(List1Viewport(), Mouse(type, List1Viewport(), Row0Centre()));
  }
  // The keep-alive timer falls due several times while the reply is stalled.
  app->ShellState().main.时钟1.SetInterval(200);
  later.PostAfter(kStallMs / 3);

  // A repaint is due as the request starts; the stalled reply must not hold it up.
  window->状态条1->update();
  const auto start = std::chrono::steady_clock::now();
  DoubleClickRow0();
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(later.Posted());
  EXPECT_GE(tookMs, kStallMs - 100) << "the rating did not meet the stalled reply";

  EXPECT_GT(watcher.paintsWhileWaiting, 0);
  EXPECT_TRUE(watcher.waitCursorShown);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The first rating went through; nothing the second double-click aimed at was rated.
  EXPECT_EQ(app->ShellState().main.状态条1.Text(1), Local(txt::kRated));
  EXPECT_EQ(Count("rate", "POST"), 1);
  EXPECT_EQ(Count("trade", "GET"), 0) << "a timer handler ran inside the wait";

  // Once the handler has ended, the timer that fell due runs, once.
  ASSERT_TRUE(test::WaitFor([&] { return Count("trade", "GET") >= 1; }, 5000));
  test::Spin(600);
  EXPECT_EQ(Count("trade", "GET"), 1);
  EXPECT_EQ(app->ShellState().main.时钟1.Interval(), 600000);
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1002"});
  ASSERT_EQ(app->ShellState().main.超级列表框1.RowCount(), 1);
  EXPECT_EQ(app->ShellState().main.超级列表框1.Text(0, 0), "1001");
  EXPECT_EQ(Count("rate", "GET"), 1);
}

TEST_F(WaitingWindow, TheCloseButtonPressedMeanwhileCancelsTheRequestLogsOutAndEndsAtOnce) {
  CookieStore& store = app->Cookies();
  // A login cookie that the logout's "http://" form reaches.
  store.StoreFromResponse(QUrl("https://login.market.localhost/member/login.jhtml"),
                          "tracknick=seller; Domain=market.localhost; Path=/");
  ASSERT_NE(ReadCookies(store, "market.localhost").find("tracknick=seller"), std::string::npos);
  SuperButtonWidget* close = app->MainWidget()->超级按钮1;
  const QPoint centre = close->rect().center();
  // The end of the program as the seller would see it: the cookies as they were then.
  std::string cookiesAtExit = "(no exit)";
  std::chrono::steady_clock::time_point exitAt;
  program.onExit = [&] {
    exitAt = std::chrono::steady_clock::now();
    cookiesAtExit = ReadCookies(store, "market.localhost");
  };
  LaterPoster later;
  later.Add(close, Mouse(QEvent::MouseButtonPress, close, centre));
  later.Add(close, Mouse(QEvent::MouseButtonRelease, close, centre));
  const auto start = std::chrono::steady_clock::now();
  later.PostAfter(kStallMs / 3);

  DoubleClickRow0();
  ASSERT_TRUE(later.Posted());
  // The program ended from inside the wait, well before the stalled reply was due.
  ASSERT_EQ(program.exits, std::vector<int>{0});
  const auto clickToExitMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(exitAt - start).count() - kStallMs / 3;
  EXPECT_LT(clickToExitMs, 1000);
  EXPECT_EQ(cookiesAtExit.find("tracknick=seller"), std::string::npos) << cookiesAtExit;
  // The transfer was cut off: nothing was rated.
  EXPECT_EQ(Count("rate", "POST"), 0);
  EXPECT_TRUE(sb->RatedOrders().empty());
}

// A wait of more than a second says why the seller's clicks do nothing; after it, the text that
// was there before comes back, and the rating's own text follows.
TEST_F(WaitingWindow, AWaitOfMoreThanASecondSaysSoInTheStatusBarUntilItEnds) {
  StatusBar& bar = app->ShellState().main.状态条1;
  bar.SetText(1, Local(txt::kReadingDone));
  struct Seen {
    std::string text;
    bool waiting;
  };
  std::vector<Seen> seen;
  const UiReplyWaiter* waiter = app->Waiter();
  Subscription watch = bar.Subscribe([&] { seen.push_back({bar.Text(1), waiter->IsWaiting()}); });
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point noticeAt;
  Subscription timing = bar.Subscribe([&] {
    if (bar.Text(1) == Local(txt::kWaitingForMarket) && noticeAt == std::chrono::steady_clock::time_point{}) {
      noticeAt = std::chrono::steady_clock::now();
    }
  });

  DoubleClickRow0();
  size_t notice = 0;
  while (notice < seen.size() && seen[notice].text != Local(txt::kWaitingForMarket)) ++notice;
  ASSERT_LT(notice + 1, seen.size()) << "no notice, or nothing after it";
  EXPECT_TRUE(seen[notice].waiting);
  const auto noticeMs = std::chrono::duration_cast<std::chrono::milliseconds>(noticeAt - start).count();
  EXPECT_GE(noticeMs, 1000);
  EXPECT_LT(noticeMs, 1400);
  EXPECT_EQ(seen[notice + 1].text, notice == 0 ? Local(txt::kReadingDone) : seen[notice - 1].text);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& e) { return e.text == Local(txt::kWaitingForMarket); }), 1);
  EXPECT_EQ(seen.back().text, Local(txt::kRated));
  EXPECT_FALSE(seen.back().waiting);
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1002"});
}

// The browser's page moves on to the marketplace's error page, whose handler ends the program,
// and the engine has reported that navigation just as the seller's double-click starts a rating:
// the handler runs once the rating's reply is there, never while the requester's worker is still
// inside the transfer.
TEST_F(WaitingWindow, ANavigationReportedAsTheWaitBeginsIsHandledAfterTheReply) {
  WebPage* page = app->MainBrowser()->Page();
  const auto report = page->onMainFrameNavigation;
  bool reported = false;
  page->onMainFrameNavigation = [&](const QUrl& url, QWebEnginePage::NavigationType type) {
    report(url, type);
    if (url.path() == QLatin1String("/error2.html")) reported = true;
  };
  app->MainBrowser()->Navigate("http://127.0.0.1:9/error2.html");
  // One pass of the event loop at a time, so that the event the report posted is still queued
  // when the double-click comes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!reported && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(reported);
  ASSERT_TRUE(program.exits.empty());

  DoubleClickRow0();
  EXPECT_TRUE(program.exits.empty()) << "the before-navigate handler ran inside the wait";
  EXPECT_EQ(app->ShellState().main.状态条1.Text(1), Local(txt::kRated));
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1002"});
  ASSERT_TRUE(test::WaitFor([&] { return !program.exits.empty(); }, 5000));
  EXPECT_EQ(program.exits, std::vector<int>{0});
}

// A command posted before a wait began (a menu item chosen just before a timer's request) runs
// after the wait, not inside it.
TEST(ReplyWaiterCommands, ACommandPostedBeforeAWaitRunsAfterIt) {
  UiReplyWaiter waiter;
  TransferInFlight transfer;
  int ran = 0;
  bool ranInsideTheWait = false;
  waiter.PostCommand([&] {
    ++ran;
    ranInsideTheWait = waiter.IsWaiting();
  });
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    transfer.MarkFinished();
  });
  waiter.Wait(transfer);
  worker.join();
  EXPECT_EQ(ran, 0);
  ASSERT_TRUE(test::WaitFor([&] { return ran > 0; }, 2000));
  test::Spin(50);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(ranInsideTheWait);
}

}  // namespace
}  // namespace rovanta
