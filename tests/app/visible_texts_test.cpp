// What the seller (and a screen reader) can read in the running program's windows: no text
// names a control by its code name ("超级列表框1", "编辑框3"), before a login and after it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSeries>
#include <QAbstractAxis>
#include <QBarSet>
#include <QAbstractBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/history_binding.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/secondary_window.h"
#include "support/qt_wait.h"
#include "app/super_button_widget.h"
#include "app/tray_binding.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace rovanta {
namespace {

// Every text of `root` and its children that a window shows or a screen reader reads, each
// with where it was found.
void Collect(QWidget* root, std::vector<std::pair<QString, QString>>& out) {
  std::vector<QWidget*> widgets{root};
  for (QWidget* w : root->findChildren<QWidget*>()) widgets.push_back(w);
  for (QWidget* w : widgets) {
    const QString where = w->objectName() + "/" + w->metaObject()->className();
    auto add = [&](const QString& text) {
      if (!text.isEmpty()) out.emplace_back(text, where);
    };
    add(w->windowTitle());
    add(w->toolTip());
    add(w->statusTip());
    add(w->whatsThis());
    add(w->accessibleName());
    add(w->accessibleDescription());
    for (QAction* a : w->actions()) {
      add(a->text());
      add(a->toolTip());
    }
    if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) add(e->placeholderText());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) add(e->placeholderText());
    if (auto* m = qobject_cast<QMenu*>(w)) add(m->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      for (int c = 0; c < v->model()->columnCount(); ++c) add(v->model()->headerData(c, Qt::Horizontal).toString());
    }
    if (auto* v = qobject_cast<QChartView*>(w); v && v->chart()) {
      QChart* chart = v->chart();
      add(chart->title());
      for (QAbstractSeries* s : chart->series()) {
        add(s->name());
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
          for (QBarSet* set : bars->barSets()) add(set->label());
        }
      }
      for (QAbstractAxis* axis : chart->axes()) add(axis->titleText());
    }
  }
}

// A control's code name: the kind of control, then its number.
const QRegularExpression kCodeName(QString::fromUtf8("(框|按钮|标签|时钟|图标|画板|状态条)[0-9]"));

void ExpectNoCodeName(const std::vector<std::pair<QString, QString>>& texts) {
  for (const auto& [text, where] : texts) {
    EXPECT_FALSE(kCodeName.match(text).hasMatch()) << where.toStdString() << ": " << text.toStdString();
  }
}

class VisibleTexts : public ::testing::Test {
 protected:
  void SetUp() override { app = test::StartOfflineApplication(dir, program); }
  void TearDown() override { app.reset(); }

  // The main window, the tray's menu and tip, and the history window as the seller opens it.
  std::vector<std::pair<QString, QString>> MainAndHistoryTexts() {
    std::vector<std::pair<QString, QString>> texts;
    Collect(app->MainWidget(), texts);
    Collect(app->Tray()->Icon()->contextMenu(), texts);
    texts.emplace_back(app->Tray()->Icon()->toolTip(), QStringLiteral("tray tip"));
    app->History()->OpenWindow();
    Collect(app->History()->Window(), texts);
    return texts;
  }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<Application> app;
};

TEST_F(VisibleTexts, BeforeALoginTheHistoryWindowSaysNoAccountIsLoggedIn) {
  const auto texts = MainAndHistoryTexts();
  ExpectNoCodeName(texts);
  HistoryWindow* window = app->History()->Window();
  EXPECT_TRUE(window->InfoLine()->isVisible());
  EXPECT_EQ(window->InfoLine()->text(), QString::fromUtf8("尚未登录帐号：登录后显示该帐号的评价记录和自动评价时限。"));
  for (const auto& [text, where] : texts) {
    EXPECT_FALSE(text.contains(QString::fromUtf8("自动评价时限 0 天"))) << where.toStdString();
  }
}

TEST_F(VisibleTexts, AfterALoginNoWindowNamesAControlByItsCodeName) {
  Shell& shell = app->ShellState();
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.globals.AutoRateDays = 5;
  shell.main.超级按钮3.SetEnabled(true);
  auto texts = MainAndHistoryTexts();
  HistoryWindow* window = app->History()->Window();
  EXPECT_FALSE(window->InfoLine()->isVisible());
  bool titled = false;
  for (const auto& [text, where] : texts) titled = titled || text == QString::fromUtf8("未来15天到期订单数（双方未评价订单）");
  EXPECT_TRUE(titled);
  bool seen = false;
  auto pending = test::WhenReady([&] { return app->ConfigWidget() && app->ConfigWidget()->isVisible(); },
                                 [&] {
                                   seen = true;
                                   Collect(app->ConfigWidget(), texts);
                                   app->ConfigWidget()->close();
                                 });
  QTest::mouseClick(app->MainWidget()->超级按钮3, Qt::LeftButton);
  EXPECT_TRUE(test::WaitFor([&] { return seen; }, 5000));  // the window opens without a loop of its own
  seen = false;
  shell.globals.PendingDetailUrl = "https://127.0.0.1:9/RateDetailSeller.htm?parentTradeId=123";
  auto pending2 = test::WhenReady([&] { return app->SecondaryWidget() && app->SecondaryWidget()->isVisible(); },
                                  [&] {
                                    seen = true;
                                    Collect(app->SecondaryWidget(), texts);
                                    app->SecondaryWidget()->close();
                                  });
  shell.services.windows->OpenSecondaryWindowModal();
  EXPECT_TRUE(seen);
  ExpectNoCodeName(texts);
}

}  // namespace
}  // namespace rovanta
