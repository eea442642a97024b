#pragma once
// The tray icon 托盘图标1 over QSystemTrayIcon: icon, tip and balloon from the TrayIcon model,
// the icon's click to the handler. Where the desktop has no tray, the model still works and
// nothing is shown. A tray can appear or go while the program runs: the binding looks every
// second, shows the icon once there is a tray, and tells the model whether the icon is shown.
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

#include "shell/controls.h"

namespace rovanta {

class TrayBinding : public QObject {
  Q_OBJECT
 public:
  // `trayAvailable` asks the desktop whether it has a tray (tests put a desktop of their own).
  explicit TrayBinding(TrayIcon& model, QObject* parent = nullptr,
                       std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);

  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  // Called when the tray goes away.
  void SetTrayLostHandler(std::function<void()> handler) { onTrayLost_ = std::move(handler); }
  // Looks at the desktop now: shows or hides the icon and updates the model.
  void CheckTray();
  QSystemTrayIcon* Icon() const { return tray_; }
  // Balloons the platform was asked to show.
  int BalloonsShown() const { return balloonsShown_; }

 private:
  void Refresh();

  TrayIcon& model_;
  QSystemTrayIcon* tray_;
  std::function<bool()> trayAvailable_;
  QTimer trayWatch_;
  std::function<void()> onClick_;
  std::function<void()> onTrayLost_;
  int balloonsSeen_ = 0;
  int balloonsShown_ = 0;
  Subscription subscription_;  // last: detaches before the rest goes
};

}  // namespace rovanta
