#pragma once
// The rating history in the running program: the database of the logged-in account, the
// recording raters the commands and the auto-rating timer get, the window "评价记录" and the
// two ways to it (the item "评价记录" of the pop-up menu 系统, and the tray icon's own menu with
// "显示主窗口" and "评价记录").
#include <QObject>
#include <memory>
#include <string>

#include "config/account_dir.h"
#include "history/rating_history.h"
#include "rating/rating_commands.h"
#include "shell/shell.h"

class QAction;
class QMenu;

namespace rovanta {

class HistoryWindow;
class MainWindow;
class TrayBinding;

class HistoryBinding : public QObject {
  Q_OBJECT
 public:
  // `registryPath`: the per-user registry file the window keeps its export folder in (empty: the
  // user's own).
  HistoryBinding(Shell& shell, MainWindow& main, TrayBinding& tray, std::string registryPath = {});
  ~HistoryBinding() override;

  // The Rater of one source: records each rating it posts.
  Rater RaterFor(RatingSource source);
  // Opens the window (or brings it to the front), read anew.
  void OpenWindow();
  // At exit: the database is closed cleanly.
  void Close();

  RatingHistory& Records() { return history_; }
  HistoryWindow* Window() const { return window_.get(); }
  QMenu* TrayMenu() const { return trayMenu_.get(); }
  QAction* MenuItem() const { return menuItem_; }

 private:
  // Where the account's files are (the data directory for an installed program); the history
  // lies beside them.
  std::string AccountDir() const { return AccountDataDir(shell_); }

  Shell& shell_;
  std::string registryPath_;
  RatingHistory history_;
  std::unique_ptr<QMenu> trayMenu_;
  QAction* menuItem_ = nullptr;
  std::unique_ptr<HistoryWindow> window_;
};

}  // namespace rovanta
