// A seller who does not wait: the first screen shows the login form where the window shows a
// page; while the deadlines are still being read, a bad rating by double-click and one by the
// menu command each show their page in "Velkaro" within seconds, and the reading then goes on to
// its end; on a desktop without a system tray "_" minimises the window instead of hiding it, so
// that "×" can still be reached.
//
// The program runs in a child process (this test program again, running the disabled test
// ReadingSessionChild.DISABLED_Run), so that its real end can be watched from outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEngineView>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "support/browser_driver.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "support/qt_wait.h"
#include "app/secondary_window.h"
#include "app/start_up.h"
#include "app/super_button_widget.h"
#include "app/tray_binding.h"
#include "app/web_browser.h"
#include "support/child_process.h"
#include "e2e/seller_actions.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::Env;
using test::StatusIs;
using test::WaitFor;
using test::WhenReady;

constexpr int kPageShownWithinMs = 5000;

// ---------------------------------------------------------------------------------------------
// The parent: sandbox, program directory, the child, and what the sandbox saw.

TEST(ReadingSession, RatingsWhileDeadlinesAreReadShowTheirPagesAndWithoutATrayMinimiseKeepsTheWindow) {
  auto sandbox = test::SandboxProcess::Start(std::string(test::kDataDir) + "/e2e/reading_seed.json");
  ASSERT_TRUE(sandbox);
  test::SellerChild child;
  ASSERT_TRUE(child.Start(*sandbox, "ReadingSessionChild.DISABLED_Run", "reading_session.log"));
  std::string notes;
  ASSERT_TRUE(child.EndsCleanly(std::chrono::minutes(4), notes));

  // Both rating pages were asked for while deadlines were still being fetched, not after.
  const auto requests = sandbox->RequestLog();
  auto lastIndexOf = [&](const char* path) {
    int at = -1;
    for (size_t i = 0; i < requests.size(); ++i) {
      if (requests[i].path == path) at = static_cast<int>(i);
    }
    return at;
  };
  const int lastDetail = lastIndexOf("/trade/detail/trade_item_detail.htm");
  for (const char* page : {"/RateDetailSeller.htm", "/myRate.htm"}) {
    const int at = lastIndexOf(page);
    EXPECT_GE(at, 0) << page << " was never asked for";
    EXPECT_LT(at, lastDetail) << page << " was asked for only after the reading";
  }
  const QJsonArray ratings = sandbox->State().value("ratings").toArray();
  ASSERT_EQ(ratings.size(), 2);
  for (const QJsonValue& rating : ratings) {
    for (const QJsonValue& item : rating["items"].toArray()) EXPECT_EQ(item["score"].toVariant().toString(), "-1");
  }
  const std::string png = std::string(ROVANTA_E2E_ARTEFACTS) + "/demo_login_page.png";
  EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

// ---------------------------------------------------------------------------------------------
// The child: the program itself, driven as the seller would drive it.

// The part of `image` inside `rect` whose pixels are near `colour`.
double ShareOfColour(const QImage& image, const QRect& rect, QColor colour) {
  int near = 0, all = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (!image.rect().contains(x, y)) continue;
      const QColor c = image.pixelColor(x, y);
      ++all;
      near += std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
              std::abs(c.blue() - colour.blue()) < 40;
    }
  }
  return all ? static_cast<double>(near) / all : 0.0;
}

// Where the login form's fields and button are, in the main window's coordinates.
std::vector<QRect> LoginFormRects(MainWindow* main, WebBrowser* browser) {
  const QString json = test::RunJs(browser->Page(),
                                   QStringLiteral("JSON.stringify(['TPL_username_1','TPL_password_1','J_SubmitStatic']"
                                                  ".map(function(id){var e=document.getElementById(id);"
                                                  "if(!e)return [0,0,0,0];var r=e.getBoundingClientRect();"
                                                  "return [r.left,r.top,r.width,r.height];}))"))
                           .toString();
  std::vector<QRect> rects;
  for (const QJsonValue& r : QJsonDocument::fromJson(json.toUtf8()).array()) {
    const QPoint topLeft = browser->View()->mapTo(main, QPoint(r[0].toInt(), r[1].toInt()));
    rects.emplace_back(topLeft, QSize(r[2].toInt(), r[3].toInt()));
  }
  return rects;
}

// The first screen: the login form inside the part of the window a page shows in, its button
// drawn there in the marketplace's orange.
bool LoginFormSeen(MainWindow* main, WebBrowser* browser, QImage& shot, std::string& why) {
  const std::vector<QRect> rects = LoginFormRects(main, browser);
  shot = main->grab().toImage();
  if (rects.size() != 3) return why = "no login form", false;
  for (const QRect& r : rects) {
    if (r.isEmpty() || !test::MainWindowPageArea().contains(r)) {
      why = "a field at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
            std::to_string(r.height()) + " lies outside the window's page area";
      return false;
    }
  }
  const double orange = ShareOfColour(shot, rects[2].adjusted(4, 4, -4, -4), QColor(0xff, 0x50, 0x00));
  if (orange < 0.6) return why = "the button is not drawn (" + std::to_string(orange) + " of its pixels)", false;
  return true;
}

TEST(ReadingSessionChild, DISABLED_Run) {
  const std::string programDir = Env("ROVANTA_E2E_PROGRAM_DIR");
  if (programDir.empty()) GTEST_SKIP() << "runs only as the child of ReadingSession";
  const test::Notes notes(Env("ROVANTA_E2E_RESULT"));
  const std::string artefacts = ROVANTA_E2E_ARTEFACTS;

  test::ChildQtApplication qtApp;
  QApplication::setQuitOnLastWindowClosed(false);

  ApplicationOptions options;
  options.programDir = programDir;
  options.exeFileName = "rovanta";
  Application app(options);
  app.Start();
  MainWindow* main = app.MainWidget();
  WebBrowser* browser = app.MainBrowser();
  Shell& shell = app.ShellState();
  OrderList& list1 = shell.main.超级列表框1;
  OrderList& list2 = shell.main.超级列表框2;

  // 1. The first screen shows the login form where the seller can see it.
  ASSERT_TRUE(WaitFor([&] { return StatusIs(app, txt::kStartedPleaseLogIn); }, 60000));
  ASSERT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 10000));
  QImage shot;
  std::string why;
  const bool formSeen = WaitFor([&] { return LoginFormSeen(main, browser, shot, why); }, 10000);
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(shot.save(QString::fromStdString(artefacts + "/demo_login_page.png")));
  EXPECT_TRUE(formSeen) << why;
  notes.Add(formSeen ? "login form seen" : "login form not seen: " + why);

  // 2. While the deadlines are read, a bad rating by double-click, then one by the menu command.
  // The reader runs below this test's own loop, so the seller's actions come from timers.
  struct Shown {
    bool duringReading = false;
    bool pageShown = false;
    qint64 ms = -1;
    std::string address;
  };
  std::vector<Shown> shown;
  std::vector<std::unique_ptr<QTimer>> pending;
  // The commands write their own status texts meanwhile; the reading goes on while a row of the
  // first list still lacks its deal time.
  auto reading = [&] {
    for (int r = 0; r < list1.RowCount(); ++r) {
      if (list1.Text(r, 2).empty()) return true;
    }
    return false;
  };
  // Each opening of "Velkaro": how long until its page is there for the seller, then close it.
  auto watchSecondaryWindow = [&](const char* elementId) {
    pending.push_back(WhenReady([&] { return app.SecondaryWidget() != nullptr; },
                                [&, elementId] {
                                  SecondaryWindow* window = app.SecondaryWidget();
                                  Shown s;
                                  s.duringReading = reading();
                                  QElapsedTimer clock;
                                  clock.start();
                                  const QString probe = QStringLiteral("!!document.getElementById('%1')").arg(elementId);
                                  s.pageShown = WaitFor(
                                      [&] {
                                        return window->超文本浏览框2->LoadedEvents() > 0 &&
                                               test::RunJs(window->超文本浏览框2->Page(), probe, 500).toBool();
                                      },
                                      kPageShownWithinMs);
                                  s.ms = clock.elapsed();
                                  s.address = window->超文本浏览框2->Address();
                                  shown.push_back(s);
                                  window->close();
                                }));
  };
  bool ratedWhileReading = false;
  pending.push_back(WhenReady(
      [&] { return StatusIs(app, txt::kReadingDeadlines) && !list1.Text(0, 2).empty() && list2.RowCount() == 3; },
      [&] {
        ratedWhileReading = true;
        watchSecondaryWindow("J_BuyerRate");
        test::DoubleClickRow(main->超级列表框2, 0);
        // The menu on the next row: choose 评价选中订单; the command runs once the menu is gone.
        pending.push_back(WhenReady([&] { return main->系统->isVisible(); },
                                    [&] {
                                      main->系统->setActiveAction(main->评价选中订单);
                                      QTest::keyClick(main->系统, Qt::Key_Return);
                                    }));
        watchSecondaryWindow("J_FromBuyers");
        test::ClickRow(main->超级列表框2, 0);
        test::ContextMenuOnRow(main->超级列表框2, 0);
      }));
  test::TypeLoginAndSubmit(browser->Page(), Env("ROVANTA_E2E_NICK"), Env("ROVANTA_E2E_PASSWORD"));
  ASSERT_TRUE(WaitFor([&] { return StatusIs(app, txt::kReadingDone); }, 120000)) << shell.main.状态条1.Text(1);
  EXPECT_TRUE(ratedWhileReading);
  ASSERT_EQ(shown.size(), 2u);
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.address);
    EXPECT_TRUE(s.duringReading);
    EXPECT_TRUE(s.pageShown) << "Velkaro stayed blank for " << s.ms << " ms";
    notes.Add("Velkaro page " + s.address + (s.pageShown ? " shown after " : " not shown within ") +
              std::to_string(s.ms) + " ms");
  }
  EXPECT_NE(shown[0].address.find("/RateDetailSeller.htm?parentTradeId="), std::string::npos);
  EXPECT_NE(shown[1].address.find("/myRate.htm"), std::string::npos);
  // The reading went on to its end: every row of the first list has its deal time.
  EXPECT_EQ(list1.RowCount(), 12);
  for (int r = 0; r < list1.RowCount(); ++r) EXPECT_FALSE(list1.Text(r, 2).empty()) << r;
  EXPECT_EQ(list2.RowCount(), 1);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);

  // 3. No system tray on this desktop: "_" minimises the window, shows no balloon, and the
  // window comes back from the task bar with "×" on it.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "this scenario needs a desktop without a tray";
  QTest::mouseClick(main->超级按钮2, Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_TRUE(main->isVisible()) << "the window was hidden with no tray to bring it back";
  EXPECT_TRUE(main->isMinimized());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);
  EXPECT_EQ(app.Tray()->BalloonsShown(), 0);
  main->setWindowState(Qt::WindowNoState);  // the seller clicks it in the task bar
  EXPECT_TRUE(main->isVisible() && !main->isMinimized());
  notes.Add(::testing::Test::HasFailure() ? "checks failed" : "checks passed");
  QTest::mouseClick(main->超级按钮1, Qt::LeftButton);
  ADD_FAILURE() << "the program went on after the close button";
}

}  // namespace
}  // namespace rovanta
