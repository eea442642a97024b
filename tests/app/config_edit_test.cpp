// The configuration window's edit boxes as the seller types and pastes into them: a box at its
// limit refuses the keystroke, a paste inserts only what fits, at the caret, and "提交配置"
// stores what the box shows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/qt_text.h"
#include "app/qt_wait.h"
#include "app/super_button_widget.h"
#include "config/account_files.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace rovanta {
namespace {

using test::WhenReady;

// The application with a seller logged in.
class ConfigEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::StartOfflineApplication(dir, program);
    Globals& g = app->ShellState().globals;
    g.SellerNick = Utf8ToLocal("星河小铺");
    g.GeneralGoodReview = Utf8ToLocal("好评");
    g.GeneralBadReview = Utf8ToLocal("差评");
    g.AutoRateDays = 123;
    app->ShellState().main.超级按钮3.SetEnabled(true);
  }
  void TearDown() override { app.reset(); }

  // Opens the window with "配置", runs `act` in it, then closes it.
  void InConfigWindow(const std::function<void(ConfigDialog&)>& act) {
    bool ran = false;
    auto pending = WhenReady([&] { return app->ConfigWidget() && app->ConfigWidget()->isVisible(); },
                             [&] {
                               ran = true;
                               act(*app->ConfigWidget());
                               app->ConfigWidget()->close();
                             });
    QTest::mouseClick(app->MainWidget()->超级按钮3, Qt::LeftButton);
    // The window runs no loop of its own: the click returns while it is open.
    EXPECT_TRUE(test::WaitFor([&] { return ran && !app->ConfigWidget(); }, 5000));
  }
  static void Paste(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }
  static void PutCaret(QPlainTextEdit* box, int position) {
    QTextCursor c = box->textCursor();
    c.setPosition(position);
    box->setTextCursor(c);
  }
  AccountFiles Files() { return AccountFiles(dir.path(), app->ShellState().globals.SellerNick); }

  test::TempDir dir;
  test::RecordingProgram program;
  std::unique_ptr<Application> app;
};

TEST_F(ConfigEdits, TheFullDaysBoxRefusesAKeyAndAPasteInsertsWhatFitsAtTheCaret) {
  std::vector<std::string> stored;
  InConfigWindow([&](ConfigDialog& d) {
    ASSERT_EQ(d.编辑框5->text(), QStringLiteral("123"));
    d.编辑框5->setCursorPosition(1);
    QTest::keyClick(d.编辑框5, Qt::Key_4);
    EXPECT_EQ(d.编辑框5->text(), QStringLiteral("123"));
    EXPECT_EQ(d.编辑框5->cursorPosition(), 1);
    QTest::mouseClick(d.按钮13, Qt::LeftButton);
    stored.push_back(Files().ReadAutoRateDaysText());

    d.编辑框5->setCursorPosition(3);
    QTest::keyClick(d.编辑框5, Qt::Key_Backspace);  // "12"
    d.编辑框5->setCursorPosition(1);
    Paste(d.编辑框5, QStringLiteral("8x9"));
    EXPECT_EQ(d.编辑框5->text(), QStringLiteral("182"));
    EXPECT_EQ(d.编辑框5->cursorPosition(), 2);
    QTest::mouseClick(d.按钮13, Qt::LeftButton);
    stored.push_back(Files().ReadAutoRateDaysText());
  });
  EXPECT_EQ(stored, (std::vector<std::string>{"123", "182"}));
  EXPECT_EQ(app->ShellState().globals.AutoRateDays, 182);
}

TEST_F(ConfigEdits, AFullReviewBoxKeepsItsTailAndAPasteInsertsWhatFits) {
  // 255 bytes: the most the good-review box takes.
  const QString full = QStringLiteral("head") + QString(247, QLatin1Char('x')) + QStringLiteral("tail");
  app->ShellState().globals.GeneralGoodReview = FromQString(full);
  std::string stored;
  InConfigWindow([&](ConfigDialog& d) {
    QPlainTextEdit* box = d.编辑框3;
    ASSERT_EQ(box->toPlainText(), full);
    PutCaret(box, 4);
    QTest::keyClick(box, Qt::Key_Z);
    EXPECT_EQ(box->toPlainText(), full);
    EXPECT_EQ(box->textCursor().position(), 4);

    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Backspace);  // "h" + 251 bytes
    Paste(box, QString::fromUtf8("好评啊"));  // room for one double-byte character
    const QString expected = QString::fromUtf8("h好") + full.mid(4);
    EXPECT_EQ(box->toPlainText(), expected);
    EXPECT_EQ(box->textCursor().position(), 2);
    QTest::mouseClick(d.按钮13, Qt::LeftButton);
    stored = Files().ReadGoodReview();
  });
  EXPECT_EQ(stored, FromQString(QString::fromUtf8("h好") + full.mid(4)));
  EXPECT_EQ(stored.size(), 254u);
}

}  // namespace
}  // namespace rovanta
