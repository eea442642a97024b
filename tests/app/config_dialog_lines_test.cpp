// The configuration window's two lines below its controls: where the account files are, and why
// the last change was not saved; plain labels in the window's own colours. And its group box's
// caption, drawn within the box's frame.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <filesystem>

#include "app/config_dialog.h"
#include "app/qt_text.h"
#include "test_paths.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

TEST(ConfigDialogLines, SayWhereTheFilesAreAndWhyAChangeWasNotSaved) {
  ConfigWindowModel model;
  model.filesLocation.SetCaption(Local("帐号文件位置：/home/seller/.local/share/rovanta"));
  ConfigDialog dialog(model, nullptr);
  dialog.show();
  const int controlsEnd = dialog.按钮13->geometry().bottom();
  QLabel* lines[] = {dialog.filesLocation, dialog.saveFailure};
  for (QLabel* line : lines) {
    SCOPED_TRACE(line->objectName().toStdString());
    EXPECT_EQ(line->parentWidget(), &dialog);
    EXPECT_GT(line->geometry().top(), controlsEnd);
    EXPECT_LE(line->geometry().bottom(), dialog.height() - 1);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_FALSE(line->autoFillBackground());
    EXPECT_TRUE(line->styleSheet().isEmpty());
    EXPECT_EQ(line->palette().color(QPalette::WindowText), dialog.palette().color(QPalette::WindowText));
    EXPECT_EQ(line->palette().color(QPalette::Window), dialog.palette().color(QPalette::Window));
    EXPECT_GE(line->height(), line->fontMetrics().height());
  }
  EXPECT_LT(dialog.filesLocation->geometry().bottom(), dialog.saveFailure->geometry().top());
  EXPECT_EQ(dialog.filesLocation->text(), QStringLiteral("帐号文件位置：/home/seller/.local/share/rovanta"));
  EXPECT_TRUE(dialog.saveFailure->text().isEmpty());

  const std::string failed = Local("修改未保存：无法写入 Conifg.ini（磁盘已满）");
  model.saveFailure.SetCaption(failed);
  EXPECT_EQ(dialog.saveFailure->text(), ToQString(failed));
  EXPECT_LE(dialog.saveFailure->fontMetrics().horizontalAdvance(dialog.saveFailure->text()),
            dialog.saveFailure->width());
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString(artefacts + "/config_window_file_lines.png")));
  model.saveFailure.SetCaption({});
  EXPECT_TRUE(dialog.saveFailure->text().isEmpty());
}

// The caption's place and the frame's as the window's style draws them.
struct GroupBoxParts : QGroupBox {
  static QRect Of(QGroupBox* box, QStyle::SubControl part) {
    QStyleOptionGroupBox option;
    static_cast<GroupBoxParts*>(box)->initStyleOption(&option);
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, part, box);
  }
};

TEST(ConfigDialogLook, TheGroupCaptionSitsWithinItsFrame) {
  ConfigWindowModel model;
  ConfigDialog dialog(model, nullptr);
  dialog.show();
  QGroupBox* box = dialog.分组框1;
  ASSERT_FALSE(box->title().isEmpty());
  const QRect frame = GroupBoxParts::Of(box, QStyle::SC_GroupBoxFrame);
  const QRect caption = GroupBoxParts::Of(box, QStyle::SC_GroupBoxLabel);
  ASSERT_TRUE(frame.isValid());
  ASSERT_TRUE(caption.isValid());
  // Set in from the frame's left edge, and on or below its top line, not above it.
  EXPECT_GT(caption.left(), frame.left());
  EXPECT_LT(caption.right(), frame.right());
  EXPECT_GE(caption.bottom(), frame.top());
  EXPECT_LE(caption.top(), frame.top() + caption.height());
  // The controls in the box stay below the caption.
  EXPECT_GT(dialog.编辑框1->geometry().top(), caption.bottom());
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString(artefacts + "/config_window_group_caption.png")));
}

}  // namespace
}  // namespace rovanta
