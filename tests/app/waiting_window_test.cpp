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
#include <atomic>
#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/order_list_view.h"
#include "app/qt_wait.h"
#include "app/status_bar_widget.h"
#include "app/super_button_widget.h"
#include "app/ui_reply_waiter.h"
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

TEST_F(WaitingWindow, TheCloseButtonPressedMeanwhileLogsOutAndEndsOnceTheRatingHasFinished) {
  CookieStore& store = app->Cookies();
  // A login cookie that the logout's "http://" form reaches.
  store.StoreFromResponse(QUrl("https://login.market.localhost/member/login.jhtml"),
                          "tracknick=seller; Domain=market.localhost; Path=/");
  ASSERT_NE(ReadCookies(store, "market.localhost").find("tracknick=seller"), std::string::npos);
  SuperButtonWidget* close = app->MainWidget()->超级按钮1;
  const QPoint centre = close->rect().center();
  LaterPoster later;
  later.Add(close, Mouse(QEvent::MouseButtonPress, close, centre));
  later.Add(close, Mouse(QEvent::MouseButtonRelease, close, centre));
  later.PostAfter(kStallMs / 3);

  DoubleClickRow0();
  ASSERT_TRUE(later.Posted());
  // The rating ran to its end undisturbed; the program ends only after it.
  EXPECT_TRUE(program.exits.empty());
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1002"});
  EXPECT_EQ(app->ShellState().main.状态条1.Text(1), Local(txt::kRated));

  ASSERT_TRUE(test::WaitFor([&] { return !program.exits.empty(); }, 5000));
  EXPECT_EQ(program.exits, std::vector<int>{0});
  EXPECT_EQ(ReadCookies(store, "market.localhost").find("tracknick=seller"), std::string::npos);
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
