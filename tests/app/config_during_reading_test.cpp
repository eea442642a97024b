// "配置" clicked while the deadline reader is at work: the window is modal for the seller's
// input, yet the reading goes on under it, and the timers it starts at its end run.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <chrono>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "support/qt_wait.h"
#include "app/super_button_widget.h"
#include "orders/rating_deadlines.h"
#include "platform/cookie_store.h"
#include "support/fakes.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {


// Sets both the number of rows in the list and the time allowed for reading them: the watcher
// below gives up after 6 * 2 + 4 = 16 seconds.
constexpr int kOrders = 6;

// Runs the whole application against a sandbox process, with the seller's details put straight
// into the globals and the "配置" button enabled by hand, so no login is played through.
class ConfigDuringReading : public ::testing::Test {
 protected:
  void SetUp() override {
    sb = test::SandboxProcess::Start(std::string(test::kDataDir) + "/reliability/seed.json");
    ASSERT_TRUE(sb);
    app = test::StartApplicationOnSandbox(dir, program, *sb);
    Shell& shell = app->ShellState();
    shell.globals.SellerNick = Local(sb->SellerNick());
    shell.globals.SellerUserId = sb->SellerUserId();
    shell.main.超级按钮3.SetEnabled(true);
    // The numbers run from 7100000000000000001 to 7100000000000000006; each is inserted at the
    // top, so the last one ends up in row 0.
    for (int i = 1; i <= kOrders; ++i) shell.main.超级列表框1.InsertTop({std::to_string(7100000000000000000LL + i), "b"});
    shell.main.超级列表框1.SetVisible(true);
  }
  // The application goes first, so that it is never left running without the sandbox it was
  // started on.
  void TearDown() override {
    app.reset();
    sb.reset();
  }

  // Counts the rows whose column 2 holds text. The orders are inserted without it, so the count
  // starts at 0 and serves as the measure of progress.
  int DatedRows() const {
    const OrderList& list = app->ShellState().main.超级列表框1;
    int n = 0;
    for (int r = 0; r < list.RowCount(); ++r) n += list.Text(r, 2).empty() ? 0 : 1;
    return n;
  }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<test::SandboxProcess> sb;
  std::unique_ptr<Application> app;
};

TEST_F(ConfigDuringReading, TheReadingGoesOnWhileTheWindowIsOpen) {
  Shell& shell = app->ShellState();
  bool opened = false;
  // Stays -1 if the click never happens, which the check for at least 1 then reports.
  int datedAtOpening = -1;
  bool doneWhileOpen = false;
  bool timersRanWhileOpen = false;
  std::chrono::steady_clock::time_point openedAt;
  // The seller clicks "配置" once the first deal time is in.
  auto click = test::WhenReady([&] { return DatedRows() >= 1; },
                               [&] {
                                 // Noted before the click, so that rows dated after the window
                                 // opens are not counted.
                                 datedAtOpening = DatedRows();
                                 QTest::mouseClick(app->MainWidget()->超级按钮3, Qt::LeftButton);
                               });
  // While it is open: wait for the reading to end under it (bounded), then close it.
  auto watch = test::WhenReady(
      [&] {
        if (!app->ConfigWidget() || !app->ConfigWidget()->isVisible()) return false;
        if (!opened) {
          opened = true;
          openedAt = std::chrono::steady_clock::now();
        }
        const bool done = shell.main.状态条1.Text(1) == Local(txt::kReadingDone);
        // Past the limit the window is closed all the same; a reading that stalled then shows up
        // as doneWhileOpen being false rather than as a hang.
        return done || std::chrono::steady_clock::now() - openedAt > std::chrono::seconds(kOrders * 2 + 4);
      },
      [&] {
        EXPECT_TRUE(app->ConfigWidget()->isModal());
        EXPECT_GT(shell.session.busy, 0) << "a refresh waits for the open window";
        // Both flags are taken before close(), since a reading that finished only after closing
        // would prove nothing.
        doneWhileOpen = shell.main.状态条1.Text(1) == Local(txt::kReadingDone) && DatedRows() == kOrders;
        timersRanWhileOpen = shell.main.时钟1.Interval() > 0 && shell.main.时钟2.Interval() == kAutoRateIntervalMs;
        app->ConfigWidget()->close();
      });
  // Queued rather than called here, so the reading starts from the event loop, with both watchers
  // already set up.
  QTimer::singleShot(0, [&] { ReadRatingDeadlines(shell); });
  // `opened` is needed because ConfigWidget() is also null before the window first appears.
  ASSERT_TRUE(test::WaitFor([&] { return opened && !app->ConfigWidget() && DatedRows() == kOrders; }, 60000));
  ASSERT_GE(datedAtOpening, 1);
  EXPECT_LT(datedAtOpening, kOrders) << "the window opened while orders were still to be read";
  EXPECT_TRUE(doneWhileOpen) << "the reading stopped under the configuration window";
  EXPECT_TRUE(timersRanWhileOpen);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
  EXPECT_EQ(shell.session.busy, 0) << "a closed window no longer holds the refresh";
}

}  // namespace
}  // namespace rovanta
