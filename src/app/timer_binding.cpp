#include "app/timer_binding.h"

namespace rovanta {

TimerBinding::TimerBinding(Timer& model, std::function<void()> onTimeout, QObject* parent)
    : QObject(parent), model_(model) {
  timer_.setTimerType(Qt::PreciseTimer);  // a minute is a minute, not 57 or 63 seconds
  connect(&timer_, &QTimer::timeout, this, [onTimeout = std::move(onTimeout)] {
    if (onTimeout) onTimeout();
  });
  subscription_ = model_.Subscribe([this] { Refresh(); });
  restartsSeen_ = model_.Restarts();
  if (model_.Interval() > 0) timer_.start(model_.Interval());
}

void TimerBinding::Refresh() {
  if (model_.Restarts() == restartsSeen_) return;
  restartsSeen_ = model_.Restarts();
  if (model_.Interval() <= 0) {
    timer_.stop();
  } else {
    timer_.start(model_.Interval());  // restarts the count even with the same interval
  }
}

}  // namespace rovanta
