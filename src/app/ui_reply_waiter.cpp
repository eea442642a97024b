#include "app/ui_reply_waiter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QThread>
#include <QWindow>
#include <chrono>
#include <system_error>
#include <thread>
#include <typeinfo>

namespace rovanta {

namespace {

const QEvent::Type kCommand = static_cast<QEvent::Type>(QEvent::registerEventType());

// Input that starts something: dropped while a reply is awaited.
bool IsCommandInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// What may run handlers of the program: held until the reply is there.
bool IsDeferred(QEvent::Type type) {
  return type == QEvent::Timer || type == QEvent::Close || type == QEvent::Quit || type == QEvent::SockAct ||
         type == QEvent::SockClose || type == QEvent::MetaCall || type >= QEvent::User;
}

}  // namespace

UiReplyWaiter::UiReplyWaiter(QObject* parent) : QObject(parent) {}

UiReplyWaiter::~UiReplyWaiter() {
  if (waiting_) qApp->removeEventFilter(this);
}

void UiReplyWaiter::KeepClicksOn(QWidget* control, std::function<void()> onClicked) {
  control_ = control;
  onControlClicked_ = std::move(onClicked);
}

void UiReplyWaiter::SetLongWaitNotice(std::function<void()> show, std::function<void()> hide) {
  showLongWait_ = std::move(show);
  hideLongWait_ = std::move(hide);
}

void UiReplyWaiter::Wait(TransferInFlight& transfer) {
  if (transfer.Finished()) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
  if (!dispatcher || waiting_ || QThread::currentThread() != thread()) {
    // Not the UI thread's own wait: block plainly.
    transfer.BlockUntilFinished();
    return;
  }
  waiting_ = true;
  transfer_ = &transfer;
  pressedOnControl_ = false;
  droppedButtons_ = {};
  droppedKeys_.clear();
  qApp->installEventFilter(this);
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // The worker's end wakes the dispatcher, which then returns from its wait; so does the alarm
  // of a long wait (timers do not run during the wait).
  transfer.WhenFinished([dispatcher] { dispatcher->wakeUp(); });
  const auto longAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
  std::thread alarm;
  if (showLongWait_) {
    try {
      alarm = std::thread([&transfer, dispatcher] {
        if (!transfer.BlockUntilFinishedFor(std::chrono::milliseconds(kLongWaitMs))) dispatcher->wakeUp();
      });
    } catch (const std::system_error&) {
      // Without the alarm the notice only shows at the next event that comes.
    }
  }
  bool noticeShown = false;
  while (!transfer.Finished()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    if (!noticeShown && showLongWait_ && !transfer.Finished() && std::chrono::steady_clock::now() >= longAt) {
      noticeShown = true;
      showLongWait_();
    }
  }
  if (alarm.joinable()) alarm.join();
  if (noticeShown && hideLongWait_) hideLongWait_();
  QGuiApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
  transfer_ = nullptr;
  waiting_ = false;
  Release();
}

void UiReplyWaiter::CloseFromTheWait() {
  // The reply is not waited for: the transfer stops now, and the handler ends the program before
  // the interrupted handler could act on the failed request. The worker is given a moment to
  // leave the transfer so that nothing it uses is released under it.
  if (transfer_) {
    transfer_->Cancel();
    transfer_->BlockUntilFinishedFor(std::chrono::milliseconds(kCancelGraceMs));
  }
  if (onControlClicked_) onControlClicked_();
}

void UiReplyWaiter::Release() {
  auto held = std::move(held_);
  held_.clear();
  heldTimers_.clear();
  for (auto& [receiver, event] : held) {
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }
}

void UiReplyWaiter::PostCommand(std::function<void()> command) {
  commands_.push_back(std::move(command));
  // The event carries nothing, so that a wait can hold a copy of it; the commands keep their order.
  QCoreApplication::postEvent(this, new QEvent(kCommand));
}

void UiReplyWaiter::customEvent(QEvent* event) {
  if (event->type() == kCommand && !commands_.empty()) {
    std::function<void()> command = std::move(commands_.front());
    commands_.pop_front();
    if (command) command();
  }
}

bool UiReplyWaiter::eventFilter(QObject* watched, QEvent* event) {
  if (!waiting_) return false;
  const QEvent::Type type = event->type();
  if (IsCommandInput(type) || type == QEvent::MouseButtonRelease || type == QEvent::NonClientAreaMouseButtonRelease ||
      type == QEvent::KeyRelease) {
    return FilterInput(watched, event);
  }
  if (IsDeferred(type)) return Hold(watched, event);
  return false;  // painting, exposure, geometry, focus and the rest go through
}

bool UiReplyWaiter::FilterInput(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    droppedButtons_ |= mouse->button();
    if (mouse->button() == Qt::LeftButton) pressedOnControl_ = OnControl(watched, event);
    return true;
  }
  if (type == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (droppedButtons_ & mouse->button()) {
      droppedButtons_ &= ~mouse->button();
      const bool closing = mouse->button() == Qt::LeftButton && pressedOnControl_ && OnControl(watched, event);
      if (mouse->button() == Qt::LeftButton) pressedOnControl_ = false;
      if (closing) CloseFromTheWait();
      return true;
    }
    return Hold(watched, event);  // the end of a press that came before the wait
  }
  if (type == QEvent::KeyPress) {
    droppedKeys_.insert(static_cast<QKeyEvent*>(event)->key());
    return true;
  }
  if (type == QEvent::KeyRelease) {
    if (droppedKeys_.erase(static_cast<QKeyEvent*>(event)->key()) > 0) return true;
    return Hold(watched, event);
  }
  return true;  // presses, moves, wheel, context menus and the rest of the seller's input
}

bool UiReplyWaiter::Hold(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Timer || event->type() == QEvent::SockAct || event->type() == QEvent::SockClose) {
    // A timer that falls due again and again during the wait runs once after it; a socket
    // reported ready again and again is reported once.
    const int key = event->type() == QEvent::Timer ? static_cast<QTimerEvent*>(event)->timerId() : -event->type();
    if (!heldTimers_.insert(std::make_pair(watched, key)).second) return true;
  }
  std::unique_ptr<QEvent> copy(event->clone());
  // An event type without a copy of its own (a queued call) cannot be held; it goes through.
  if (!copy || typeid(*copy) != typeid(*event)) return false;
  held_.emplace_back(QPointer<QObject>(watched), std::move(copy));
  return true;
}

bool UiReplyWaiter::OnControl(QObject* watched, QEvent* event) const {
  if (!control_) return false;
  QWidget* target = qobject_cast<QWidget*>(watched);
  if (!target) {
    // Input from the window system comes to the window; find the widget under the pointer.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != window) continue;
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      target = top->childAt(at);
      if (!target) target = top;
      break;
    }
  }
  for (QWidget* w = target; w; w = w->parentWidget()) {
    if (w == control_) return true;
  }
  return false;
}

}  // namespace rovanta
