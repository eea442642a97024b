// The application put together: the main window's creation step, the pop-up menu and its
// command, the close button's logout and end, and the two modal windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <filesystem>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/history_binding.h"
#include "app/history_table_model.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "support/qt_wait.h"
#include "app/secondary_window.h"
#include "app/single_copy.h"
#include "app/super_button_widget.h"
#include "app/tray_binding.h"
#include "app/web_browser.h"
#include "cookies/read_cookies.h"
#include "orders/sold_orders.h"
#include "platform/cookie_store.h"
#include "config/account_dir.h"
#include "support/fakes.h"
#include "support/file_rights.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::WaitFor;
using test::WhenReady;

// An application whose marketplace is a closed port on loopback: nothing answers.
class Wired : public ::testing::Test {
 protected:
  void SetUp() override { app = test::StartOfflineApplication(dir, program); }
  void TearDown() override { app.reset(); }
  void OpenContextMenu(OrderListView* view) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &event);
  }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<Application> app;
};

TEST_F(Wired, TheCreationStepMadeTheRequesterAndWroteTheFeatureValuesUnderTheExecutablesName) {
  EXPECT_TRUE(app->ShellState().globals.HttpRequester);
  EXPECT_FALSE(app->ShellState().globals.PageDocument);
  const std::string registry = test::TempDir::Read(dir.File("registry.ini"));
  EXPECT_NE(registry.find("FEATURE_GPU_RENDERING]\r\nrovanta-test=dword:1"), std::string::npos) << registry;
  EXPECT_TRUE(app->MainWidget()->isVisible());
  EXPECT_EQ(app->ShellState().services.超文本浏览框1, app->MainBrowser());
}

// Both browsers share the profile: neither it nor the main browser's page hands an address of an
// unknown scheme to the desktop.
TEST_F(Wired, TheBrowsersProfileAndPageDisallowUnknownSchemes) {
  WebPage* page = app->MainBrowser()->Page();
  EXPECT_EQ(page->profile()->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
  EXPECT_EQ(page->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
}

TEST_F(Wired, TheMenuCopiesTheOrderNumberOfTheListItWasOpenedOn) {
  Shell& shell = app->ShellState();
  shell.main.超级列表框1.InsertTop({"111"});
  shell.main.超级列表框2.InsertTop({"222"});
  shell.main.超级列表框1.SelectOnly(0);
  shell.main.超级列表框2.SelectOnly(0);
  QMenu* menu = app->MainWidget()->系统;
  bool shown = false;
  auto pending1 = WhenReady([&] { return menu->isVisible(); },
                            [&] {
                              shown = true;
                              menu->setActiveAction(app->MainWidget()->复制订单号);
                              QTest::keyClick(menu, Qt::Key_Return);
                            });
  OpenContextMenu(app->MainWidget()->超级列表框2);
  EXPECT_TRUE(shown);
  EXPECT_EQ(shell.globals.ActiveListName, Local(txt::kList2Name));
  ASSERT_TRUE(WaitFor([&] { return !shell.main.状态条1.Text(1).empty(); }, 3000));
  EXPECT_EQ(shell.main.状态条1.Text(1), "222" + Local(txt::kCopiedSuffix));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("222"));
}

TEST_F(Wired, NoMenuOnAListWithoutASelectedRow) {
  app->ShellState().main.超级列表框1.InsertTop({"111"});
  QMenu* menu = app->MainWidget()->系统;
  bool shown = false;
  auto pending2 = WhenReady([&] { return menu->isVisible(); },
                            [&] {
                              shown = true;
                              menu->close();
                            });
  OpenContextMenu(app->MainWidget()->超级列表框1);
  test::Spin(200);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(app->ShellState().globals.ActiveListName.empty());
}

TEST_F(Wired, TheCloseButtonExpiresTheMarketplaceCookiesThenEndsWithCodeZero) {
  CookieStore& store = app->Cookies();
  const QUrl login("https://login.market.localhost/member/login.jhtml");
  store.StoreFromResponse(login, "t=abc; Domain=market.localhost; Path=/; HttpOnly");
  store.StoreFromResponse(login, "tracknick=x; Domain=market.localhost; Path=/");
  ASSERT_EQ(ReadCookies(store, "market.localhost"), "t=abc; tracknick=x");
  QTest::mouseClick(app->MainWidget()->超级按钮1, Qt::LeftButton);
  EXPECT_EQ(program.exits, std::vector<int>{0});
  EXPECT_EQ(ReadCookies(store, "market.localhost"), "");
}

// The login hid the browser; an empty answer to the sold-order query may be a passing fault, so
// the lists stay in view and the reading is tried again. The browser only looks at the page out
// of sight: a login page or a verification there is what brings it over the lists.
TEST_F(Wired, AnEmptySoldOrderAnswerKeepsTheListsInViewAndArmsTheRetry) {
  Shell& shell = app->ShellState();
  MainWindow* main = app->MainWidget();
  shell.endpoints.trade = "127.0.0.1:9";
  shell.globals.SellerUserId = "2206512345678";
  shell.main.超级列表框1.SetVisible(true);
  shell.main.超级列表框2.SetVisible(true);
  app->MainBrowser()->SetVisible(false);
  app->MainBrowser()->LowerToBottom();
  ASSERT_FALSE(app->MainBrowser()->View()->isVisible());
  QuerySoldOrdersWith(shell, 1, [](int32_t) { return std::string(); });
  test::Spin(200);
  QWidget* view = app->MainBrowser()->View();
  EXPECT_FALSE(view->isVisible());
  // What shows at the middle of the first list is the list.
  const QPoint middle = main->超级列表框1->geometry().center();
  QWidget* seen = main->childAt(middle);
  EXPECT_TRUE(seen == main->超级列表框1 || main->超级列表框1->isAncestorOf(seen))
      << (seen ? seen->objectName().toStdString() : "nothing");
  EXPECT_EQ(shell.main.时钟3.Interval(), 60'000);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("读取订单失败，1 分钟后重试。"));
}

TEST_F(Wired, TheConfigurationWindowClosesItselfBeforeALogin) {
  app->ShellState().services.windows->OpenConfigWindowModal();  // returns at once
  EXPECT_EQ(app->ConfigWidget(), nullptr);
}

TEST_F(Wired, TheConfigurationWindowShowsTheAccountsSettingsAfterALogin) {
  Shell& shell = app->ShellState();
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.globals.GeneralGoodReview = Utf8ToLocal("好评文字");
  shell.globals.GeneralBadReview = Utf8ToLocal("差评文字");
  shell.globals.AutoRateDays = 7;
  shell.main.超级按钮3.SetEnabled(true);
  bool seen = false;
  auto pending3 = WhenReady([&] { return app->ConfigWidget() && app->ConfigWidget()->isVisible(); },
                            [&] {
                              ConfigDialog* d = app->ConfigWidget();
                              seen = true;
                              EXPECT_TRUE(d->isModal());
                              EXPECT_EQ(d->parentWidget(), app->MainWidget());
                              EXPECT_EQ(d->编辑框3->toPlainText(), QString::fromUtf8("好评文字"));
                              EXPECT_EQ(d->编辑框4->toPlainText(), QString::fromUtf8("差评文字"));
                              EXPECT_EQ(d->编辑框5->text(), QStringLiteral("7"));
                              // Typed days go through the field's rule: three characters, decimal text only.
                              QTest::keyClicks(d->编辑框5, "12a34");
                              EXPECT_EQ(d->编辑框5->text(), QStringLiteral("712"));
                              QTest::mouseClick(d->按钮13, Qt::LeftButton);
                              d->close();
                            });
  QTest::mouseClick(app->MainWidget()->超级按钮3, Qt::LeftButton);
  EXPECT_TRUE(test::WaitFor([&] { return seen && !app->ConfigWidget(); }, 5000));
  EXPECT_EQ(shell.globals.AutoRateDays, 712);
}

TEST_F(Wired, TheSecondaryWindowShowsThePendingAddressAndClearsItWhenClosed) {
  Shell& shell = app->ShellState();
  shell.globals.PendingDetailUrl = "https://127.0.0.1:9/RateDetailSeller.htm?parentTradeId=123";
  std::string shown;
  bool modal = false;
  auto pending4 =
      WhenReady([&] { return app->SecondaryWidget() && app->SecondaryWidget()->超文本浏览框2->LoadedEvents() > 0; },
                [&] {
                  shown = app->SecondaryWidget()->超文本浏览框2->Address();
                  modal = app->SecondaryWidget()->isModal();
                  EXPECT_EQ(shell.services.超文本浏览框2, app->SecondaryWidget()->超文本浏览框2);
                  app->SecondaryWidget()->close();
                });
  shell.services.windows->OpenSecondaryWindowModal();
  EXPECT_EQ(shown, "https://127.0.0.1:9/RateDetailSeller.htm?parentTradeId=123");
  EXPECT_TRUE(modal);
  EXPECT_TRUE(shell.globals.PendingDetailUrl.empty());
  EXPECT_EQ(shell.services.超文本浏览框2, nullptr);
  EXPECT_EQ(app->SecondaryWidget(), nullptr);
}

// The item "评价记录" of the pop-up menu 系统.
QAction* HistoryItem(QMenu* menu) {
  for (QAction* item : menu->actions()) {
    if (item->objectName() == QStringLiteral("评价记录")) return item;
  }
  return nullptr;
}

// The rating history's ways in, and a rating it records.
TEST_F(Wired, TheMenuSystemAndTheTrayMenuOpenTheRatingHistory) {
  app->ShellState().globals.SellerNick = Utf8ToLocal("星河小铺");
  QMenu* menu = app->MainWidget()->系统;
  const QList<QAction*> items = menu->actions();
  ASSERT_GE(items.size(), 6);
  // After the menu's own items, behind a separator (items of later features follow it).
  const qsizetype at = items.indexOf(HistoryItem(menu));
  ASSERT_GE(at, 4);
  EXPECT_EQ(items.at(at)->text(), QString::fromUtf8("评价记录"));
  EXPECT_TRUE(items.at(at - 1)->isSeparator());
  // The held-buyer items follow, and the rules window's item closes the menu.
  EXPECT_EQ(items.at(items.size() - 3)->objectName(), QStringLiteral("保留此买家"));
  EXPECT_EQ(items.at(items.size() - 2)->objectName(), QStringLiteral("取消保留"));
  EXPECT_EQ(items.last()->objectName(), QStringLiteral("评价规则"));
  items.at(at)->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return app->History()->Window() && app->History()->Window()->isVisible(); }, 3000));
  EXPECT_FALSE(app->History()->Window()->isModal());
  app->History()->Window()->close();

  QMenu* tray = app->Tray()->Icon()->contextMenu();
  ASSERT_TRUE(tray);
  ASSERT_EQ(tray->actions().size(), 3);
  EXPECT_EQ(tray->actions().at(0)->text(), QString::fromUtf8("显示主窗口"));
  EXPECT_EQ(tray->actions().at(1)->text(), QString::fromUtf8("评价记录"));
  EXPECT_EQ(tray->actions().at(2)->text(), QString::fromUtf8("评价规则"));
  app->ShellState().main.window.SetVisible(false);
  tray->actions().at(0)->trigger();
  EXPECT_TRUE(app->MainWidget()->isVisible());
  tray->actions().at(1)->trigger();
  EXPECT_TRUE(app->History()->Window()->isVisible());
}

// Opened from the tray the window shows everything, whatever was set when it was closed; Esc
// closes it.
TEST_F(Wired, TheHistoryWindowOpensWithItsFiltersClearedAndEscClosesIt) {
  app->ShellState().globals.SellerNick = Utf8ToLocal("星河小铺");
  QAction* open = app->Tray()->Icon()->contextMenu()->actions().at(1);
  open->trigger();
  HistoryWindow* window = app->History()->Window();
  ASSERT_TRUE(window && window->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClicks(window->SearchField(), QStringLiteral("3188"));
  window->ResultFilter()->setCurrentIndex(2);
  window->SourceFilter()->setCurrentIndex(1);
  window->DateRangeOn()->setChecked(true);
  window->FromDate()->setDate(window->FromDate()->date().addDays(3));
  QTest::keyClick(window->SearchField(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());

  open->trigger();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(window->SearchField()->text().isEmpty());
  EXPECT_EQ(window->ResultFilter()->currentIndex(), 0);
  EXPECT_EQ(window->SourceFilter()->currentIndex(), 0);
  EXPECT_FALSE(window->DateRangeOn()->isChecked());
  EXPECT_FALSE(window->FromDate()->isEnabled());
  const HistoryFilter filter = window->Model()->Filter();
  EXPECT_TRUE(filter.search.empty());
  EXPECT_FALSE(filter.result || filter.source);
  EXPECT_TRUE(filter.fromDay.empty() && filter.toDay.empty());
}

// Qt's own texts are Chinese whatever the locale (the tests run without a Chinese one): the
// configuration window's edit-box menu and the history's export file dialog, as the seller
// meets them.
TEST_F(Wired, QtsOwnTextsAreChineseInTheEditMenusAndTheFileDialog) {
  Shell& shell = app->ShellState();
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.main.超级按钮3.SetEnabled(true);
  QStringList menuTexts;
  auto config = WhenReady([&] { return app->ConfigWidget() && app->ConfigWidget()->isVisible(); }, [&] {
    ConfigDialog* d = app->ConfigWidget();
    std::unique_ptr<QMenu> menu(d->编辑框3->createStandardContextMenu());
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) menuTexts << a->text();
    }
    d->close();
  });
  QTest::mouseClick(app->MainWidget()->超级按钮3, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !menuTexts.isEmpty(); }, 5000));  // the window opens without a loop of its own
  EXPECT_TRUE(menuTexts.first().startsWith(QString::fromUtf8("撤消(&U)"))) << menuTexts.first().toStdString();
  EXPECT_TRUE(menuTexts.last().startsWith(QString::fromUtf8("全选"))) << menuTexts.last().toStdString();

  QStringList dialogTexts;
  HistoryItem(app->MainWidget()->系统)->trigger();
  ASSERT_TRUE(WaitFor([&] { return app->History()->Window() && app->History()->Window()->isVisible(); }, 3000));
  auto dialog = WhenReady([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    for (QLabel* l : d->findChildren<QLabel*>()) dialogTexts << l->text();
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) dialogTexts << b->text();
    std::filesystem::create_directories(std::string(test::kBinaryDir) + "/artefacts");
    EXPECT_TRUE(d->grab().save(QString::fromStdString(std::string(test::kBinaryDir) + "/artefacts/file_dialog_zh.png")));
    d->reject();
  });
  QTest::mouseClick(app->History()->Window()->ExportButton(), Qt::LeftButton);
  for (const char* shown : {"查找范围：", "文件名称(&N)：", "保存(&S)", "取消"}) {
    EXPECT_TRUE(dialogTexts.contains(QString::fromUtf8(shown))) << shown << " in " << dialogTexts.join('|').toStdString();
  }
  for (const QString& text : menuTexts + dialogTexts) {
    for (const char* english : {"Undo", "Select All", "Look in", "Save", "Cancel"}) {
      EXPECT_FALSE(text.contains(QLatin1String(english))) << text.toStdString();
    }
  }
}

// The seller 星河小铺 double-clicks the one order of 张三 in the first list.
void DoubleClickAnOrder(Application& app) {
  Shell& shell = app.ShellState();
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.main.超级列表框1.InsertTop({"3188000000000000001", Utf8ToLocal("张三")});
  shell.main.超级列表框1.SetVisible(true);
  shell.main.超级列表框1.SelectOnly(0);
  OrderListView* view = app.MainWidget()->超级列表框1;
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->RowRect(0).center());
}

TEST_F(Wired, ADoubleClickIsRecordedInTheHistoryAndTheExitRoutineClosesItsFile) {
  DoubleClickAnOrder(*app);
  const std::vector<RatingRecord> rows = app->History()->Records().Page({}, 0, 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].buyerName, Utf8ToLocal("张三"));
  EXPECT_EQ(rows[0].source, RatingSource::kDoubleClick);
  EXPECT_EQ(rows[0].result, RatingResult::kFailed);  // nothing answers on the rating host
  // The step in the seller's words; the requester's own reason goes to the log and a tooltip.
  EXPECT_EQ(rows[0].reason, Utf8ToLocal("评价页面无回应"));
  const std::string db = app->History()->Records().Path();
  EXPECT_TRUE(std::filesystem::exists(db + "-wal"));

  // The exit routine, which the immediate exit runs too (the e2e session watches that one).
  app->ReleaseAtExit();
  EXPECT_FALSE(app->History()->Records().IsOpen());
  EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
}

// A second start on the same directory while the window sits in the tray: the window comes back
// in front, and the later start is told not to run.
TEST_F(Wired, ALaterStartOnTheSameDirectoryBringsTheWindowBackFromTheTray) {
  Shell& shell = app->ShellState();
  shell.main.window.SetVisible(false);
  ASSERT_FALSE(app->MainWidget()->isVisible());
  SingleCopy later(AccountDataDir(shell));
  EXPECT_FALSE(later.First());
  later.AskFirstToShow();
  EXPECT_TRUE(test::WaitFor([&] { return app->MainWidget()->isVisible(); }, 3000));
  EXPECT_TRUE(shell.main.window.IsVisible());
  EXPECT_FALSE(app->MainWidget()->isMinimized());
  EXPECT_TRUE(app->IsFirstCopy());

  // Another directory is another shop.
  test::TempDir other;
  EXPECT_TRUE(SingleCopy(other.path()).First());
}

// An installed program: its directory is read-only and the account files live in the data
// directory; the history of a rating goes there too, beside them.
TEST(InstalledApplication, RecordsTheRatingHistoryBesideTheAccountFiles) {
  test::TempDir dir;
  test::TempDir home;
  test::WriteOfflineEndpoints(dir);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  test::PermissionsBind bind;  // for root too, the mode binds on this thread, where the files are made
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  test::RecordingProgram program;
  ApplicationOptions options = test::OfflineOptions(dir, program);
  options.registryPath = home.File("registry.ini");
  auto app = std::make_unique<Application>(options);
  app->Start();
  ASSERT_EQ(AccountDataDir(app->ShellState()), home.File("rovanta"));
  DoubleClickAnOrder(*app);
  EXPECT_EQ(app->History()->Records().Path(), home.File("rovanta/星河小铺_评价记录.db"));
  EXPECT_EQ(app->History()->Records().Problem(), "");
  EXPECT_EQ(app->History()->Records().Page({}, 0, 10).size(), 1u);
  app->ReleaseAtExit();
  app.reset();
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(test::TempDir::EntriesOf(dir.path()), std::vector<std::string>{"endpoints.ini"});
  ::chmod(dir.path().c_str(), 0755);
}

}  // namespace
}  // namespace rovanta
