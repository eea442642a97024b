#pragma once
// Waiting for a reply on the user-interface thread without freezing the window: a local event
// loop that lets painting, exposure and the window system's moves and resizes through, shows the
// wait cursor, and keeps the program's own handlers from running until the reply is there.
//   - The seller's input (clicks, double-clicks, keys, wheel, context menus) is dropped: what
//     the seller clicked while the wait cursor showed is not acted on later, on rows that may
//     have moved by then. A click on the close control is the exception: it cancels the transfer
//     at once and runs the control's handler from within the wait (it logs out and ends the
//     program), without waiting for the reply. A button or key let go during the wait whose press
//     came before it is delivered after it, so that no widget is left holding a press.
//   - A wait that lasts more than a second shows its notice (the seller's clicks are being
//     dropped because the marketplace has not answered) until it ends.
//   - Timer events (the program's timers and the browser engine's work), the window system's
//     close request, socket events and the program's own posted events are held and delivered
//     right after the wait, in their order, each timer once. Queued calls cannot be copied and
//     go through; the program posts its commands through PostCommand instead.
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/reply_waiter.h"

class QWidget;

namespace rovanta {

class UiReplyWaiter : public QObject, public ReplyWaiter {
  Q_OBJECT
 public:
  explicit UiReplyWaiter(QObject* parent = nullptr);
  ~UiReplyWaiter() override;

  // A click on `control` during a wait cancels the transfer and runs `onClicked` inside the wait.
  void KeepClicksOn(QWidget* control, std::function<void()> onClicked);
  // `show` runs once a wait has lasted kLongWaitMs, `hide` as that wait ends.
  void SetLongWaitNotice(std::function<void()> show, std::function<void()> hide);
  static constexpr int kLongWaitMs = 1000;
  // How long a cancelled transfer is given to end before the close control's handler runs.
  static constexpr int kCancelGraceMs = 500;

  // Runs `command` as an event of its own, in order with the others; when a wait starts first,
  // it runs after the wait (a queued call could not be held back).
  void PostCommand(std::function<void()> command);

  void Wait(TransferInFlight& transfer) override;
  bool IsWaiting() const { return waiting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  bool FilterInput(QObject* watched, QEvent* event);
  bool Hold(QObject* watched, QEvent* event);
  bool OnControl(QObject* watched, QEvent* event) const;
  void Release();
  void CloseFromTheWait();

  bool waiting_ = false;
  QPointer<QWidget> control_;
  std::function<void()> onControlClicked_;
  bool pressedOnControl_ = false;
  TransferInFlight* transfer_ = nullptr;  // the one being waited for
  std::function<void()> showLongWait_;
  std::function<void()> hideLongWait_;
  Qt::MouseButtons droppedButtons_;
  std::set<int> droppedKeys_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
  std::set<std::pair<QObject*, int>> heldTimers_;
  std::deque<std::function<void()>> commands_;
};

}  // namespace rovanta
