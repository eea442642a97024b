#pragma once
// A clock the test sets by hand, for days-left texts at a fixed moment and for simulated days.
#include <ctime>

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

// `t` plus `minutes`, on the calendar (no zone in between).
inline DateTime MinutesLater(const DateTime& t, int minutes) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute + minutes;
  tm.tm_sec = t.second;
  const std::time_t at = timegm(&tm);  // normalises the minutes
  std::tm out{};
  gmtime_r(&at, &out);
  return DateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

}  // namespace rovanta
