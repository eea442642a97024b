#pragma once
// The main window: a frameless 925 x 640 window with its title strip,
// the two order lists with their headings, the embedded browser, the status bar and the hidden
// menu 系统. Every widget is bound to its model in MainWindowModel; events go to the handlers
// given in MainWindowHandlers.
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QSslCertificate>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/main_window.h"

class QWebEngineProfile;

namespace rovanta {

class OrderListView;
class StatusBarWidget;
class SuperButtonWidget;
class WebBrowser;

struct MainWindowHandlers {
  std::function<void()> dragHandlePressed;  // before the window system moves the window
  std::function<void()> button1Pressed, button1Released, button1Clicked;
  std::function<void()> button2Pressed, button2Released, button2Clicked;
  std::function<void()> button3Clicked;
  std::function<void()> list1DoubleClicked, list1ContextMenu;
  std::function<void()> list2DoubleClicked, list2ContextMenu;
  std::function<void()> closed;  // the window was closed (by the window system)
};

// The title strip 外形框1: a press of the left button on it, or on the picture and the label in
// it, moves the window.
class TitleStrip : public QFrame {
  Q_OBJECT
 public:
  explicit TitleStrip(QWidget* parent);
  std::function<void()> onDragPressed;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool manualDrag_ = false;  // where the platform cannot move windows itself
  QPoint grabOffset_;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 925;
  static constexpr int kHeight = 640;

  // The browser control starts loading `startUrl` as part of being created.
  MainWindow(MainWindowModel& model, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas,
             const std::string& startUrl);
  ~MainWindow() override;

  void SetHandlers(MainWindowHandlers handlers);
  void CentreOnScreen();

  // The controls, under their layout names.
  TitleStrip* 外形框1;
  QLabel* 图片框1;
  QLabel* 标签1;
  QLabel* 画板1;
  SuperButtonWidget* 超级按钮3;
  SuperButtonWidget* 超级按钮2;
  SuperButtonWidget* 超级按钮1;
  QLabel* 透明标签1;
  QLabel* 透明标签2;
  OrderListView* 超级列表框1;
  OrderListView* 超级列表框2;
  WebBrowser* 超文本浏览框1;
  StatusBarWidget* 状态条1;
  QMenu* 系统;
  QAction* 复制订单号;
  QAction* 评价选中订单;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateTitleStrip();
  void CreateLists();
  void NameAndPlaceControls();
  void CreateMenu();
  void BindWindow();
  void BindLabel(QLabel* widget, Label& label);
  void BindPicture(QLabel* widget, PictureHolder& picture);

  MainWindowModel& model_;
  MainWindowHandlers handlers_;
  int minimisesSeen_ = 0;
  std::vector<Subscription> subscriptions_;  // last: detach before the widgets go
};

}  // namespace rovanta
