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
    default:
      return QSystemTrayIcon::Information;
  }
}

}  // namespace

TrayBinding::TrayBinding(TrayIcon& model, QObject* parent) : QObject(parent), model_(model) {
  tray_ = new QSystemTrayIcon(BuiltInIcon(), this);
  tray_->setToolTip(ToQString(model_.Tip()));
  balloonsSeen_ = model_.BalloonCount();
  // Only a left-button click restores; double-clicks, other buttons and moves do nothing.
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && onClick_) onClick_();
  });
  model_.Subscribe([this] { Refresh(); });
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void TrayBinding::Refresh() {
  tray_->setToolTip(ToQString(model_.Tip()));
  const QIcon icon = IconFromBytes(model_.IconBytes());
  tray_->setIcon(icon.isNull() ? BuiltInIcon() : icon);
  if (model_.BalloonCount() != balloonsSeen_) {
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
