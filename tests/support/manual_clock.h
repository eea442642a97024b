#pragma once
// A clock the test sets by hand, for days-left texts at a fixed moment and for simulated days.
#include "text/clock.h"

namespace rovanta {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime now) : now_(now) {}
  DateTime Now() const override { return now_; }
  void Set(DateTime now) { now_ = now; }

 private:
  DateTime now_;
};

}  // namespace rovanta
