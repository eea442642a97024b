#pragma once
// Waiting for a reply on the user-interface thread without freezing the window: a local event
// loop that lets painting, exposure and the window system's moves and resizes through, shows the
// wait cursor, and keeps the program's own handlers from running until the reply is there.
//   - The seller's input (clicks, double-clicks, keys, wheel, context menus) is dropped: what
//     the seller clicked while the wait cursor showed is not acted on later, on rows that may
//     have moved by then. A click on the close control is the exception: it is kept and runs
//     once the event loop is reached again, so a seller who presses "×" is still logged out.
//     A button or key let go during the wait whose press came before it is delivered after it,
//     so that no widget is left holding a press.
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

  // A click on `control` during a wait runs `onClicked` as an event of its own afterwards.
  void KeepClicksOn(QWidget* control, std::function<void()> onClicked);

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

  bool waiting_ = false;
  QPointer<QWidget> control_;
  std::function<void()> onControlClicked_;
  bool pressedOnControl_ = false;
  bool controlClicked_ = false;
  Qt::MouseButtons droppedButtons_;
  std::set<int> droppedKeys_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
  std::set<std::pair<QObject*, int>> heldTimers_;
  std::deque<std::function<void()>> commands_;
};

}  // namespace rovanta
