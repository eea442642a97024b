#pragma once
// A Timer model driving a QTimer: interval 0 stops it; any other interval (re)starts its count
// from the moment it is set. Each timeout runs the handler on the UI thread.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "shell/controls.h"

namespace rovanta {

class TimerBinding : public QObject {
  Q_OBJECT
 public:
  TimerBinding(Timer& model, std::function<void()> onTimeout, QObject* parent = nullptr);
  const QTimer& QtTimer() const { return timer_; }

 private:
  void Refresh();

  Timer& model_;
  QTimer timer_;
  uint64_t restartsSeen_ = 0;
  Subscription subscription_;  // last: detaches before the rest goes
};

}  // namespace rovanta
