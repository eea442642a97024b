#pragma once
#include "text/readings.h"

namespace rovanta {

// The local clock, swappable so that days-left texts can be tested at a fixed moment.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  DateTime Now() const override;  // local time of the computer
};

}  // namespace rovanta
