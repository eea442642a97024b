#pragma once
// The window "评价规则" in the running program: its two ways in (the item "评价规则" of the
// pop-up menu 系统 and of the tray icon's menu), one window at a time (a second open brings it to
// the front), its model's hooks, the preview's timer and the lists' changes it follows.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "config/rules_window.h"
#include "shell/shell.h"

class QAction;
class QMenu;

namespace rovanta {

class MainWindow;
class RulesDialog;
class TimerBinding;

// What the auto-rater will do with 超级列表框1 from `now` (the marketplace's clock), as the
// preview shows it: by the threshold and the one good text, the only rules it follows so far.
[[nodiscard]] std::vector<RulesPreviewEntry> PreviewOfList(const Shell& shell, const DateTime& now);

class RulesBinding : public QObject {
  Q_OBJECT
 public:
  // Adds the item to 系统 and to `trayMenu`.
  RulesBinding(Shell& shell, MainWindow& main, QMenu& trayMenu);
  ~RulesBinding() override;

  // Opens the window, or brings the open one to the front; before a login nothing opens.
  void OpenWindow();

  // While open, else null.
  RulesDialog* Window() const { return window_.get(); }
  RulesWindowModel* Model() const { return model_.get(); }
  QAction* MenuItem() const { return menuItem_; }
  QAction* TrayItem() const { return trayItem_; }

 private:
  void CloseWindow();

  Shell& shell_;
  MainWindow& main_;
  QAction* menuItem_ = nullptr;
  QAction* trayItem_ = nullptr;
  // The held buyers and the pool as the window last stored them, for this run.
  std::unique_ptr<RulesWindowModel> model_;
  std::unique_ptr<RulesDialog> window_;  // before the model it shows goes
  std::unique_ptr<TimerBinding> timer_;
  std::vector<QMetaObject::Connection> listWatch_;
};

}  // namespace rovanta
