// The configuration window's edit boxes as the seller types and pastes into them: a box at its
// limit refuses the keystroke, a paste inserts only what fits, at the caret, and "提交配置"
// stores what the box shows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <filesystem>

#include "app/application.h"
#include "app/config_dialog.h"
#include "app/main_window.h"
#include "app/offline_app.h"
#include "app/qt_text.h"
#include "support/qt_wait.h"
#include "app/super_button_widget.h"
#include "config/account_files.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "test_paths.h"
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

// Tab in a review box moves on, as everywhere else in the window; Ctrl+Tab types a tab, which
// "提交配置" stores with the rest, and the window then says "已保存".
TEST_F(ConfigEdits, TabMovesOnFromAReviewBoxAndCtrlTabTypesATab) {
  std::string stored;
  InConfigWindow([&](ConfigDialog& d) {
    const struct {
      QPlainTextEdit* box;
      const char* name;
    } boxes[] = {{d.编辑框2, "编辑框2"}, {d.编辑框3, "编辑框3"}, {d.编辑框4, "编辑框4"}};
    for (const auto& b : boxes) {
      SCOPED_TRACE(b.name);
      b.box->setFocus();
      ASSERT_EQ(d.focusWidget(), b.box);
      const QString before = b.box->toPlainText();
      QTest::keyClick(b.box, Qt::Key_Tab);
      EXPECT_EQ(b.box->toPlainText(), before);
      EXPECT_NE(d.focusWidget(), b.box);
    }
    d.编辑框3->setFocus();
    PutCaret(d.编辑框3, 1);
    QTest::keyClick(d.编辑框3, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.编辑框3->toPlainText(), QString::fromUtf8("好\t评"));
    EXPECT_EQ(d.focusWidget(), d.编辑框3);
    QTest::mouseClick(d.按钮13, Qt::LeftButton);
    EXPECT_EQ(d.saveFailure->text(), QString::fromUtf8("已保存"));
    stored = Files().ReadGoodReview();
  });
  EXPECT_EQ(stored, Utf8ToLocal("好\t评"));
}

// The order-number box shows all 19 digits of an order number at once: with the caret after the
// last one, the first is still in view.
TEST_F(ConfigEdits, TheOrderNumberBoxShowsAll19Digits) {
  InConfigWindow([&](ConfigDialog& d) {
    QLineEdit* box = d.编辑框1;
    EXPECT_EQ(box->size(), QSize(120, 28));
    QTest::keyClicks(box, QStringLiteral("3188000000035802443"));
    ASSERT_EQ(box->text(), QStringLiteral("3188000000035802443"));
    ASSERT_EQ(box->cursorPosition(), 19);
    const QRect inside = box->contentsRect();
    EXPECT_EQ(box->cursorPositionAt(QPoint(inside.left() + 4, inside.center().y())), 0);
    EXPECT_GE(box->cursorPositionAt(QPoint(inside.right() - 2, inside.center().y())), 19);
  });
}

// A review box shows how many of its bytes are used once four fifths are, and only then.
TEST_F(ConfigEdits, AReviewBoxCountsItsBytesOnceFourFifthsAreUsed) {
  app->ShellState().globals.GeneralGoodReview.clear();
  app->ShellState().globals.GeneralBadReview.clear();
  InConfigWindow([&](ConfigDialog& d) {
    const struct {
      QPlainTextEdit* box;
      QLabel* counter;
      QString pasted;
      const char* shown;  // nullptr: no counter
    } cases[] = {
        {d.编辑框3, d.bytes3, QString(203, QLatin1Char('a')), nullptr},
        {d.编辑框3, d.bytes3, QString(204, QLatin1Char('a')), "204/255 字节"},
        {d.编辑框4, d.bytes4, QString(101, QChar(0x597D)), nullptr},  // 好: two bytes each
        {d.编辑框4, d.bytes4, QString(102, QChar(0x597D)), "204/255 字节"},
        {d.编辑框2, d.bytes2, QString(203, QLatin1Char('a')), nullptr},
        {d.编辑框2, d.bytes2, QString(300, QLatin1Char('a')), "254/254 字节"},
        {d.编辑框2, d.bytes2, QStringLiteral("a\nb"), nullptr},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pasted.size());
      c.box->selectAll();
      Paste(c.box, c.pasted);
      EXPECT_EQ(c.counter->isVisible(), c.shown != nullptr);
      if (c.shown) {
        EXPECT_EQ(c.counter->text(), QString::fromUtf8(c.shown));
      }
      // Under its box, inside the box's group.
      const QRect box = c.box->geometry();
      const QRect counter = c.counter->geometry();
      EXPECT_EQ(c.counter->parentWidget(), c.box->parentWidget());
      EXPECT_GE(counter.top(), box.bottom());
      EXPECT_LE(counter.bottom(), c.box->parentWidget()->height() - 1);
      EXPECT_TRUE(counter.left() <= box.left() + box.width() / 2 && counter.right() >= box.right() - 2);
    }
    // Two counters showing, for the artefacts.
    const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
    std::filesystem::create_directories(artefacts);
    EXPECT_TRUE(d.grab().save(QString::fromStdString(artefacts + "/config_window_byte_counter.png")));
  });
}

}  // namespace
}  // namespace rovanta
