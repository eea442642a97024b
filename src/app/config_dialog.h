#pragma once
// The configuration window "系统配置": client 389 x 469, fixed border with caption, close and
// minimise boxes, centred, its controls bound to ConfigWindowModel.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "config/config_window.h"

namespace rovanta {

class ConfigDialog : public QDialog {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> button13Clicked;  // 提交配置
    std::function<void()> button12Clicked;  // 提交信息
    std::function<void()> button11Clicked;  // 查找
  };

  ConfigDialog(ConfigWindowModel& model, QWidget* owner);
  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  QGroupBox* 分组框1;
  QGroupBox* 分组框2;
  QLineEdit* 编辑框1;
  QPlainTextEdit* 编辑框2;
  QPlainTextEdit* 编辑框3;
  QPlainTextEdit* 编辑框4;
  QLineEdit* 编辑框5;
  QPushButton* 按钮11;
  QPushButton* 按钮12;
  QPushButton* 按钮13;
  QLabel* 标签1;
  QLabel* 标签2;
  QLabel* 标签3;
  QLabel* 标签4;
  QLabel* 标签5;
  QLabel* 标签6;
  QLabel* filesLocation;
  QLabel* saveFailure;
  // Under 编辑框2, 编辑框3 and 编辑框4: "n/<limit> 字节" once four fifths of the limit are used.
  QLabel* bytes2;
  QLabel* bytes3;
  QLabel* bytes4;

 private:
  void CreateControls();
  void Bind(QLabel* widget, Label& line);
  void Bind(QLineEdit* widget, EditBox& box);
  void Bind(QPlainTextEdit* widget, EditBox& box);
  void BindCounter(QLabel* counter, EditBox& box);

  ConfigWindowModel& model_;
  Handlers handlers_;
  std::vector<Subscription> subscriptions_;  // last: detach before the widgets go
};

}  // namespace rovanta
