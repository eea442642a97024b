#pragma once
// The tray icon 托盘图标1 over QSystemTrayIcon: icon, tip and balloon from the TrayIcon model,
// the icon's click to the handler. Where the platform has no tray, the model still works and
// nothing is shown.
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "shell/controls.h"

namespace rovanta {

class TrayBinding : public QObject {
  Q_OBJECT
 public:
  TrayBinding(TrayIcon& model, QObject* parent = nullptr);

  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  QSystemTrayIcon* Icon() const { return tray_; }
  // Balloons the platform was asked to show.
  int BalloonsShown() const { return balloonsShown_; }

 private:
  void Refresh();

  TrayIcon& model_;
  QSystemTrayIcon* tray_;
  std::function<void()> onClick_;
  int balloonsSeen_ = 0;
  int balloonsShown_ = 0;
};

}  // namespace rovanta
