#include "app/history_binding.h"

#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>

#include "app/history_window.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/tray_binding.h"
#include "history/history_texts.h"
#include "rating/recording_rater.h"
#include "shell/chrome.h"
#include "text/system_texts.h"

namespace rovanta {

HistoryBinding::HistoryBinding(Shell& shell, MainWindow& main, TrayBinding& tray, std::string registryPath)
    : shell_(shell), registryPath_(std::move(registryPath)) {
  // The pop-up menu 系统 gets the item after its own two; PopUpSystemMenu leaves an item it
  // does not know to the item's own signal.
  main.系统->addSeparator();
  menuItem_ = main.系统->addAction(ToQString(Local(txt::kMenuHistory)));
  menuItem_->setObjectName(QStringLiteral("评价记录"));
  connect(menuItem_, &QAction::triggered, this, [this] {
    // After the menu's own event has ended, as the menu's other commands run.
    QMetaObject::invokeMethod(this, [this] { OpenWindow(); }, Qt::QueuedConnection);
  });

  trayMenu_ = std::make_unique<QMenu>();
  trayMenu_->setObjectName(QStringLiteral("托盘菜单"));
  QAction* show = trayMenu_->addAction(ToQString(Local(txt::kTrayShowMainWindow)));
  show->setObjectName(QStringLiteral("显示主窗口"));
  connect(show, &QAction::triggered, this, [this] { On托盘图标1Clicked(shell_); });
  QAction* open = trayMenu_->addAction(ToQString(Local(txt::kMenuHistory)));
  open->setObjectName(QStringLiteral("评价记录"));
  connect(open, &QAction::triggered, this, [this] { OpenWindow(); });
  tray.Icon()->setContextMenu(trayMenu_.get());

  SettleAfterEachReading(shell_, history_, [this] { return AccountDir(); });
  RecordHeldOrdersClosed(shell_, history_, [this] { return AccountDir(); });
}

HistoryBinding::~HistoryBinding() {
  StopSettlingAfterReadings(shell_);
  shell_.session.heldOrderClosed = nullptr;
  window_.reset();
  Close();
}

Rater HistoryBinding::RaterFor(RatingSource source) {
  RecordingOptions options;
  options.accountDir = [this] { return AccountDir(); };
  return RecordingRater(shell_, history_, source, std::move(options));
}

void HistoryBinding::OpenWindow() {
  // A history that cannot be opened is shown with its reason in the window itself.
  if (!shell_.globals.SellerNick.empty()) static_cast<void>(history_.Use(AccountDir(), shell_.globals.SellerNick));
  if (window_) {
    // Opened anew, the window shows everything, whatever the filters were when it was closed.
    if (!window_->isVisible()) window_->ClearFilters();
    window_->Refresh();
  } else {
    window_ = std::make_unique<HistoryWindow>(history_, shell_, registryPath_);  // reads the history as it is made
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void HistoryBinding::Close() { history_.Close(); }

}  // namespace rovanta
