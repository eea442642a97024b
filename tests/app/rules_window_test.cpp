// The window "评价规则" in the running program: opened from the pop-up menu 系统 and from the tray
// menu, one at a time, its preview of what the auto-rater will do with the dated rows, and a
// picture of it with several entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/history_binding.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/rules_binding.h"
#include "app/rules_dialog.h"
#include "app/tray_binding.h"
#include "config/account_dir.h"
#include "config/account_files.h"
#include "support/listed_orders.h"
#include "support/qt_wait.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::WaitFor;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

std::string DateText(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

class RulesWindowApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::StartOfflineApplication(dir, program);
    Shell& shell = app->ShellState();
    shell.globals.SellerNick = Utf8ToLocal("星河小铺");
    shell.globals.GeneralGoodReview = Utf8ToLocal("欢迎光临！");
    shell.globals.AutoRateDays = 5;
  }
  void TearDown() override { app.reset(); }

  // A row of 超级列表框1 whose order was received `daysAgo` days ago on the marketplace's clock.
  void AddRow(const char* number, const char* buyer, double daysAgo) {
    Shell& shell = app->ShellState();
    const DateTime now = MarketClockOf(shell).Now();
    const DateTime deal = AddSeconds(now, -static_cast<int64_t>(daysAgo * 86400));
    shell.main.超级列表框1.InsertTop(test::DatedOrder(number, Utf8ToLocal(buyer), DateText(deal)));
  }
  RulesDialog* Window() const { return app->Rules()->Window(); }
  QMenu* TrayMenu() const { return app->Tray()->Icon()->contextMenu(); }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<Application> app;
};

QAction* ItemNamed(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
  }
  return nullptr;
}

TEST_F(RulesWindowApp, BothMenusOpenOneWindowThatASecondOpenBringsForward) {
  QAction* fromList = ItemNamed(app->MainWidget()->系统, Q("评价规则"));
  ASSERT_TRUE(fromList);
  EXPECT_EQ(app->MainWidget()->系统->actions().last(), fromList) << "after the menu's existing items";
  QAction* fromTray = ItemNamed(TrayMenu(), Q("评价规则"));
  ASSERT_TRUE(fromTray);
  EXPECT_EQ(TrayMenu()->actions().last(), fromTray);

  fromList->trigger();
  ASSERT_TRUE(WaitFor([&] { return Window() && Window()->isVisible(); }, 3000));
  RulesDialog* first = Window();
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->windowTitle(), Q("评价规则"));
  EXPECT_EQ(first->threshold->text(), QStringLiteral("5"));

  // The main window stays usable beside it, and the tray's item finds the same window.
  app->MainWidget()->activateWindow();
  fromTray->trigger();
  EXPECT_EQ(Window(), first);
  EXPECT_TRUE(first->isVisible());
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) windows += qobject_cast<RulesDialog*>(w) && w->isVisible();
  EXPECT_EQ(windows, 1);

  first->close();
  ASSERT_TRUE(WaitFor([&] { return Window() == nullptr; }, 3000)) << "closed, the window and its model go";
  fromTray->trigger();
  ASSERT_TRUE(Window() && Window()->isVisible());
}

// What the seller types into the rules window's threshold reaches the configuration window, and
// the table shows the order that the auto-rater rates now, with its text and rule.
TEST_F(RulesWindowApp, ThePreviewShowsTheDueOrdersAndFollowsTheThreshold) {
  AddRow("3001", "买家甲", 11.0);  // 4 days left: below 5, rated at the next run
  AddRow("3002", "买家乙", 3.0);   // 12 days left: not within the week at 5 days
  app->Rules()->OpenWindow();
  ASSERT_TRUE(Window());
  QTableWidget* table = Window()->preview;
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("3001"));
  EXPECT_EQ(table->item(0, 2)->text(), Q("买家甲"));
  EXPECT_EQ(table->item(0, 3)->text(), Q("好评：欢迎光临！"));
  EXPECT_EQ(table->item(0, 4)->text(), Q("到期前 5 天"));

  Window()->threshold->selectAll();
  QTest::keyClicks(Window()->threshold, "13");
  QTest::mouseClick(Window()->save, Qt::LeftButton);
  EXPECT_EQ(app->ShellState().globals.AutoRateDays, 13);
  EXPECT_EQ(Window()->saveLine->text(), Q("已保存"));
  ASSERT_EQ(table->rowCount(), 2) << "the order with 12 days left is due at once under 13 days";
  EXPECT_EQ(table->item(1, 4)->text(), Q("到期前 13 天"));

  // A row the reading adds shows up without a change of the rules.
  AddRow("3003", "买家丙", 14.5);
  EXPECT_TRUE(WaitFor([&] { return table->rowCount() == 3; }, 3000));
}

// What the seller adds in the window is in the account's files at once, reaches the session the
// auto-rater reads, and shows in the preview: a held buyer's order as 保留, the others with the
// pool's texts in turn, the buyer's name put in.
TEST_F(RulesWindowApp, HeldBuyersAndPoolTextsGoToTheirFilesAndIntoThePreview) {
  AddRow("3101", "买家甲", 11.0);
  AddRow("3102", "难缠的买家", 11.5);
  AddRow("3103", "买家丙", 12.0);
  app->Rules()->OpenWindow();
  RulesDialog* w = Window();
  ASSERT_TRUE(w);
  w->heldBuyerName->insert(Q("难缠的买家"));
  QTest::mouseClick(w->addHeld, Qt::LeftButton);
  for (const char* text : {"谢谢{买家}！", "第二句"}) {
    w->poolText->setPlainText(Q(text));
    QTest::mouseClick(w->addPool, Qt::LeftButton);
  }
  Shell& shell = app->ShellState();
  const AccountFiles files = AccountFilesOf(shell);
  EXPECT_EQ(files.ReadHeldBuyers(), std::set<std::string>{Utf8ToLocal("难缠的买家")}) << LocalToUtf8(w->heldLine->text().toStdString());
  EXPECT_EQ(files.ReadGoodReviewPool(), (std::vector<std::string>{Utf8ToLocal("谢谢{买家}！"), Utf8ToLocal("第二句")}));
  EXPECT_TRUE(shell.session.rules.heldBuyers.contains(Utf8ToLocal("难缠的买家")));
  EXPECT_EQ(shell.session.rules.goodPool.size(), 2u);

  QTableWidget* table = w->preview;
  ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 3; }, 3000));
  std::map<QString, QString> what;
  for (int r = 0; r < table->rowCount(); ++r) what[table->item(r, 1)->text()] = table->item(r, 3)->text();
  EXPECT_TRUE(what[QStringLiteral("3102")].startsWith(Q("保留："))) << what[QStringLiteral("3102")].toStdString();
  // The two rated orders take the pool's first and second text, in the list's order.
  EXPECT_EQ(what[QStringLiteral("3103")], Q("好评：谢谢买家丙！"));
  EXPECT_EQ(what[QStringLiteral("3101")], Q("好评：第二句"));

  // Removed again: the file and the preview follow.
  w->heldBuyers->setCurrentRow(0);
  QTest::mouseClick(w->removeHeld, Qt::LeftButton);
  EXPECT_TRUE(files.ReadHeldBuyers().empty());
  ASSERT_TRUE(WaitFor([&] {
    for (int r = 0; r < table->rowCount(); ++r) {
      if (table->item(r, 1)->text() == QStringLiteral("3102")) return table->item(r, 3)->text().startsWith(Q("好评："));
    }
    return false;
  }, 3000));
}

TEST_F(RulesWindowApp, Screenshot) {
  AddRow("2300000000000001", "星河买家一号", 13.2);
  AddRow("2300000000000002", "春风十里", 12.0);
  AddRow("2300000000000003", "长夜将明", 10.4);
  AddRow("2300000000000004", "买家甲", 8.9);
  AddRow("2300000000000005", "旅行者", 6.1);
  AddRow("2300000000000006", "海边的人", 4.7);
  AddRow("2300000000000007", "难缠的买家", 11.0);
  app->ShellState().globals.AutoRateDays = 6;
  app->Rules()->OpenWindow();
  RulesDialog* w = Window();
  ASSERT_TRUE(w);
  RulesWindowModel& m = *app->Rules()->Model();
  m.heldBuyerName.Input(Utf8ToLocal("难缠的买家"));
  OnRulesAddHeldClicked(app->ShellState(), m);
  for (const char* text : {"感谢惠顾，{买家}！欢迎再来。", "宝贝已收到就好，祝生活愉快。"}) {
    m.poolText.Input(Utf8ToLocal(text));
    OnRulesAddPoolClicked(app->ShellState(), m);
  }
  test::Spin(100);
  EXPECT_GE(w->preview->rowCount(), 4);
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  ASSERT_TRUE(w->grab().save(QString::fromStdString(artefacts + "/rules_window.png")));
}

}  // namespace
}  // namespace rovanta
