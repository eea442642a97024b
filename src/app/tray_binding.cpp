/*
 * Ties a desktop tray icon to its model in both directions. Refresh carries tip, icon and new
 * balloons from the model to the desktop, while CheckTray, run at construction and then every
 * second, carries the tray's presence back to the model.
 */
#include "app/tray_binding.h"

#include "app/pictures.h"
#include "app/qt_text.h"

namespace rovanta {

namespace {

QSystemTrayIcon::MessageIcon BalloonIcon(int kind) {
  switch (kind) {
    case 0:
      return QSystemTrayIcon::NoIcon;
    case 2:
      return QSystemTrayIcon::Warning;
    case 3:
      return QSystemTrayIcon::Critical;
    // Kind 1 and unknown kinds.
    default:
      return QSystemTrayIcon::Information;
  }
}

}  // namespace

TrayBinding::TrayBinding(TrayIcon& model, QObject* parent, std::function<bool()> trayAvailable)
    : QObject(parent), model_(model), trayAvailable_(std::move(trayAvailable)) {
  tray_ = new QSystemTrayIcon(BuiltInIcon(), this);
  tray_->setToolTip(ToQString(model_.Tip()));
  // Balloons counted before this binding are not replayed: starting at 3, the first one shown is
  // the 4th.
  balloonsSeen_ = model_.BalloonCount();
  // Only a left-button click restores; double-clicks, other buttons and moves do nothing.
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && onClick_) onClick_();
  });
  subscription_ = model_.Subscribe([this] { Refresh(); });
  CheckTray();
  trayWatch_.setInterval(1000);
  connect(&trayWatch_, &QTimer::timeout, this, &TrayBinding::CheckTray);
  trayWatch_.start();
}

void TrayBinding::CheckTray() {
  const bool available = trayAvailable_ && trayAvailable_();
  // Icon and model must both agree with the desktop to skip the update; this keeps the lost
  // handler from running every second.
  if (available == tray_->isVisible() && available == model_.IsShown()) return;
  tray_->setVisible(available);
  model_.SetShown(available);
  if (!available && onTrayLost_) onTrayLost_();
}

void TrayBinding::Refresh() {
  tray_->setToolTip(ToQString(model_.Tip()));
  const QIcon icon = IconFromBytes(model_.IconBytes());
  tray_->setIcon(icon.isNull() ? BuiltInIcon() : icon);
  if (model_.BalloonCount() != balloonsSeen_) {
    // Marked as seen before the visibility test, so a balloon raised without a tray is dropped,
    // not shown late.
    balloonsSeen_ = model_.BalloonCount();
    const Balloon& b = model_.LastBalloon();
    // A shell that cannot show balloons simply shows none.
    if (tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
      tray_->showMessage(ToQString(b.title), ToQString(b.text), BalloonIcon(b.kind), b.timeoutMs);
      ++balloonsShown_;
    }
  }
}

}  // namespace rovanta
