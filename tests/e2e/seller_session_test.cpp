// One seller's session, start to end, in the real browser against the sandbox: the tool opens on
// the login page and switches it to the password form itself; the seller types the password; both
// lists fill, with a verification code in between; one order of each list is rated by
// double-click; the windows are drawn to PNG files; the close button logs out and the process
// exits with code 0.
//
// The program runs in a child process (this test program again, running the disabled test
// SellerSessionChild.DISABLED_Run), so that its real end can be watched from outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "support/browser_driver.h"
#include "app/config_dialog.h"
#include "app/history_binding.h"
#include "app/history_table_model.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "support/qt_wait.h"
#include "app/secondary_window.h"
#include "app/start_up.h"
#include "app/super_button_widget.h"
#include "app/tray_binding.h"
#include "app/web_browser.h"
#include "support/child_process.h"
#include "e2e/seller_actions.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::WaitFor;
using test::WhenReady;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}


// ---------------------------------------------------------------------------------------------
// The parent: sandbox, program directory, the child, and what the sandbox saw.

TEST(SellerSession, FromTheLoginPageToTheCloseButtonInTheRealBrowser) {
  auto sandbox = test::SandboxProcess::Start(std::string(test::kDataDir) + "/e2e/seed.json");
  ASSERT_TRUE(sandbox);
  test::SellerChild child;
  ASSERT_TRUE(child.Start(*sandbox, "SellerSessionChild.DISABLED_Run", "seller_session.log"));
  std::string notes;
  ASSERT_TRUE(child.EndsCleanly(std::chrono::minutes(5), notes));
  EXPECT_NE(notes.find("globals released\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("history closed\n"), std::string::npos) << notes;

  // The two double-clicks posted one rating each: a good one and a bad one.
  std::string good, bad;
  for (const std::string& line : {std::string("rated-good "), std::string("rated-bad ")}) {
    const size_t at = notes.find(line);
    ASSERT_NE(at, std::string::npos) << notes;
    (line == "rated-good " ? good : bad) = notes.substr(at + line.size(), notes.find('\n', at) - at - line.size());
  }
  EXPECT_EQ(sandbox->RatedOrders(), (std::vector<std::string>{good, bad}));
  std::vector<test::SandboxRequest> posts;
  for (const auto& r : sandbox->RequestsTo("rate", "/remarkBuyer.jhtml")) {
    if (r.method == "POST") posts.push_back(r);
  }
  ASSERT_EQ(posts.size(), 2u);
  // What the sandbox recorded of them: the score and the review text of each item.
  const QJsonArray ratings = sandbox->State().value("ratings").toArray();
  ASSERT_EQ(ratings.size(), 2);
  for (const QJsonValue& rating : ratings) {
    const bool isGood = rating["order"].toString().toStdString() == good;
    for (const QJsonValue& item : rating["items"].toArray()) {
      EXPECT_EQ(item["score"].toVariant().toString(), isGood ? QStringLiteral("1") : QStringLiteral("-1"));
      EXPECT_EQ(item["content"].toString(), isGood ? QString::fromUtf8("欢迎光临！") : QString::fromUtf8("互相的！"));
    }
  }
  // The verification detour happened in the browser: the code was posted to the security host.
  const auto checks = sandbox->RequestsTo("sec", "/query.htm");
  bool codePosted = false;
  for (const auto& r : checks) codePosted |= r.method == "POST";
  EXPECT_TRUE(codePosted);

  // After the close button, a request made with the program's own store carried no login cookie
  // that the logout reaches, and the sandbox answered it as logged out.
  const auto homes = sandbox->RequestsTo("www", "/my_taobao.htm");
  ASSERT_FALSE(homes.empty());
  EXPECT_FALSE(homes.back().HasCookie("t"));
  EXPECT_FALSE(homes.back().HasCookie("tracknick"));
  EXPECT_NE(notes.find("after logout: logged out\n"), std::string::npos) << notes;

  for (const char* png : {"main_window.png", "config_window.png", "history_window.png"}) {
    const std::string path = std::string(ROVANTA_E2E_ARTEFACTS) + "/" + png;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    if (std::filesystem::exists(path)) {
      EXPECT_GT(std::filesystem::file_size(path), 10'000u) << path;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The child: the program itself, driven as the seller would drive it.

using test::Notes;
using test::StatusIs;

QString Q(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }

int StackPlace(QWidget* w) { return static_cast<int>(w->parentWidget()->children().indexOf(w)); }

void DoubleClickRow(OrderListView* view, int row) {
  const QPoint at = view->RowRect(row).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

TEST(SellerSessionChild, DISABLED_Run) {
  const std::string programDir = Env("ROVANTA_E2E_PROGRAM_DIR");
  if (programDir.empty()) GTEST_SKIP() << "runs only as the child of SellerSession";
  const Notes notes(Env("ROVANTA_E2E_RESULT"));
  const std::string nick = Env("ROVANTA_E2E_NICK");
  const std::string artefacts = ROVANTA_E2E_ARTEFACTS;

  test::ChildQtApplication qtApp;

  Application* appPtr = nullptr;
  ApplicationOptions options;
  options.programDir = programDir;
  options.exeFileName = "rovanta";
  options.atImmediateExit = [&] {
    notes.Add("globals released");
    // The history's file was closed whole: its journal is gone, and both ratings are in it.
    HistoryBinding& history = *appPtr->History();
    const std::string db = history.Records().Path();
    const bool closedWhole = !history.Records().IsOpen() && !std::filesystem::exists(db + "-wal");
    RatingHistory reopened;
    static_cast<void>(reopened.Use(programDir, Utf8ToLocal(nick)));
    int succeeded = 0;
    for (const RatingRecord& r : reopened.Page({}, 0, 10)) succeeded += r.result == RatingResult::kSucceeded ? 1 : 0;
    notes.Add(closedWhole && succeeded == 2 ? "history closed"
                                            : "history: closed whole " + std::to_string(closedWhole) + ", succeeded " +
                                                  std::to_string(succeeded));
    // A request with the program's own cookie store, after the logout.
    Application& app = *appPtr;
    HttpOptions http;
    http.extraCaFile = app.ShellState().endpoints.caFile;
    HttpRequester requester(app.Cookies(), http);
    requester.Open("GET", "https://" + app.ShellState().endpoints.home + "/my_taobao.htm", false);
    requester.Send();
    const bool loggedOut = requester.ResponseBody().find("J_Quick2Static") != std::string::npos;
    notes.Add(loggedOut ? "after logout: logged out" : "after logout: still logged in");
  };
  Application app(options);
  appPtr = &app;
  app.Start();
  MainWindow* main = app.MainWidget();
  WebBrowser* browser = app.MainBrowser();
  Shell& shell = app.ShellState();

  // 1. The login page, switched to its password form by the tool itself.
  ASSERT_TRUE(WaitFor([&] { return StatusIs(app, txt::kStartedPleaseLogIn); }, 60000));
  ASSERT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 10000));
  EXPECT_FALSE(test::ElementShown(browser->Page(), "J_QuickLogin"));
  EXPECT_TRUE(browser->IsVisible());
  EXPECT_TRUE(main->超级列表框1->isHidden());
  EXPECT_FALSE(main->超级按钮3->isEnabled());
  notes.Add("login page switched");

  // 2. The seller types the password; the lists replace the browser.
  test::TypeLoginAndSubmit(browser->Page(), nick, Env("ROVANTA_E2E_PASSWORD"));
  ASSERT_TRUE(
      WaitFor([&] { return StatusIs(app, txt::kEnterVerificationCode) || StatusIs(app, txt::kReadingDone); }, 120000))
      << shell.main.状态条1.Text(1);
  EXPECT_EQ(shell.globals.SellerNick, Utf8ToLocal(nick));
  EXPECT_EQ(main->windowTitle(), QString::fromStdString(nick));
  EXPECT_EQ(main->标签1->text(), QString::fromStdString(nick));
  EXPECT_TRUE(main->超级按钮3->isEnabled());
  EXPECT_FALSE(main->超级列表框1->isHidden());
  EXPECT_FALSE(main->超级列表框2->isHidden());

  // 3. The verification detour shows the browser above the lists; the code is typed in the page.
  ASSERT_TRUE(StatusIs(app, txt::kEnterVerificationCode)) << "no verification step came";
  EXPECT_TRUE(browser->IsVisible());
  EXPECT_GT(StackPlace(browser->View()), StackPlace(main->超级列表框1));
  ASSERT_TRUE(WaitFor([&] { return test::RunJs(browser->Page(), "!!document.getElementById('J_CheckCode')").toBool(); },
                      10000));
  test::TypeShownSecurityCode(browser->Page());
  notes.Add("security code typed");
  ASSERT_TRUE(WaitFor([&] { return StatusIs(app, txt::kReadingDone); }, 120000)) << shell.main.状态条1.Text(1);
  EXPECT_FALSE(browser->IsVisible());
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);

  // 4. Both lists filled; the first with deal times and days left, oldest deal first.
  OrderList& list1 = shell.main.超级列表框1;
  OrderList& list2 = shell.main.超级列表框2;
  EXPECT_EQ(list1.RowCount(), 14);
  EXPECT_EQ(list2.RowCount(), 6);
  for (int r = 0; r < list1.RowCount(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(list1.Text(r, 2).size(), 19u) << list1.Text(r, 2);  // 2017-05-01 12:00:00
    const std::string days = list1.Text(r, 3);
    EXPECT_GE(days.size(), 5u);
    EXPECT_EQ(days.substr(days.size() - 2), Local(txt::kDaysUnit));
    if (r > 0) {
      EXPECT_LE(CompareDealTimes(list1.Text(r - 1, 2), list1.Text(r, 2)), 0);
    }
  }
  for (int r = 0; r < list2.RowCount(); ++r) EXPECT_EQ(list2.Text(r, 2), Local(txt::kBuyerHasRated));
  EXPECT_EQ(main->超级列表框1->model()->rowCount(), list1.RowCount());
  EXPECT_EQ(main->超级列表框1->model()->data(main->超级列表框1->model()->index(0, 3)).toString(),
            ToQString(list1.Text(0, 3)));
  notes.Add("lists filled");

  // 5. The main window after login, drawn to a file.
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(main->grab().save(QString::fromStdString(artefacts + "/main_window.png")));

  // 6. A double-click on the first list gives its top row a good rating and removes it.
  const std::string good = list1.Text(0, 0);
  DoubleClickRow(main->超级列表框1, 0);
  EXPECT_TRUE(StatusIs(app, txt::kRated)) << shell.main.状态条1.Text(1);
  EXPECT_EQ(list1.RowCount(), 13);
  EXPECT_FALSE(list1.ContainsOrder(good));
  notes.Add("rated-good " + good);

  // 7. One on the second list gives a bad rating and shows the buyer's rating in the secondary
  // window; the row goes once that window has been closed.
  const std::string bad = list2.Text(0, 0);
  std::string shownAddress;
  QString secondaryTitle;
  auto pending1 =
      WhenReady([&] { return app.SecondaryWidget() && app.SecondaryWidget()->超文本浏览框2->LoadedEvents() > 0; },
                [&] {
                  secondaryTitle = app.SecondaryWidget()->windowTitle();
                  shownAddress = app.SecondaryWidget()->超文本浏览框2->Address();
                  EXPECT_EQ(list2.RowCount(), 6);  // not before the window has been closed
                  app.SecondaryWidget()->close();
                });
  DoubleClickRow(main->超级列表框2, 0);
  EXPECT_EQ(secondaryTitle, QStringLiteral("Velkaro"));
  EXPECT_NE(shownAddress.find("/RateDetailSeller.htm?parentTradeId=" + bad), std::string::npos) << shownAddress;
  EXPECT_TRUE(StatusIs(app, txt::kBadRatedSeeBuyer)) << shell.main.状态条1.Text(1);
  EXPECT_EQ(list2.RowCount(), 5);
  EXPECT_TRUE(shell.globals.PendingDetailUrl.empty());
  notes.Add("rated-bad " + bad);

  // 7a. The rating history from the tray icon's menu, with both ratings, drawn to a file.
  QMenu* trayMenu = app.Tray()->Icon()->contextMenu();
  ASSERT_TRUE(trayMenu);
  trayMenu->actions().at(1)->trigger();
  HistoryWindow* historyWindow = app.History()->Window();
  ASSERT_TRUE(historyWindow && historyWindow->isVisible());
  EXPECT_EQ(historyWindow->Model()->rowCount(), 2);
  test::Spin(100);
  EXPECT_TRUE(historyWindow->grab().save(QString::fromStdString(artefacts + "/history_window.png")));
  historyWindow->close();

  // 8. The configuration window with the account's settings, drawn to a file.
  bool configShown = false;
  auto pending2 =
      WhenReady([&] { return app.ConfigWidget() != nullptr && app.ConfigWidget()->isVisible(); },
                [&] {
                  ConfigDialog* dialog = app.ConfigWidget();
                  configShown = true;
                  EXPECT_EQ(dialog->编辑框3->toPlainText(), Q(txt::kDefaultGoodReview));
                  EXPECT_EQ(dialog->编辑框4->toPlainText(), Q(txt::kDefaultBadReview));
                  EXPECT_EQ(dialog->编辑框5->text(), QStringLiteral("5"));
                  EXPECT_TRUE(dialog->grab().save(QString::fromStdString(artefacts + "/config_window.png")));
                  dialog->close();
                });
  QTest::mouseClick(main->超级按钮3, Qt::LeftButton);
  // The window runs no loop of its own: the click returns while it is open.
  EXPECT_TRUE(test::WaitFor([&] { return configShown && !app.ConfigWidget(); }, 5000));

  // 9. The close button: logout, then the program ends at once with exit code 0.
  notes.Add(::testing::Test::HasFailure() ? "checks failed" : "checks passed");
  QTest::mouseClick(main->超级按钮1, Qt::LeftButton);
  ADD_FAILURE() << "the program went on after the close button";
}

}  // namespace
}  // namespace rovanta
