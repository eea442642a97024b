// The configuration window's two lines below its controls: where the account files are, and why
// the last change was not saved; plain labels in the window's own colours.
#include <gtest/gtest.h>

#include <QLabel>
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

}  // namespace
}  // namespace rovanta
