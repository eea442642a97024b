#pragma once
// Simulated time for a soak run: epoch seconds as the local date-times both processes read, and
// the shell's timers fired as their Qt binding would fire them when the one simulated clock moves.
#include <ctime>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "text/deal_time.h"

namespace rovanta::test {

inline DateTime LocalDateTime(long long epoch) {
  const std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

inline std::string LocalText(long long epoch) {
  const std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

inline long long EpochOf(const std::string& local) {
  std::tm tm{};
  std::istringstream in(local);
  in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// A timer model of the shell as its Qt binding runs it: (re)armed whenever SetInterval is called,
// then firing every interval until stopped.
struct SimTimer {
  const char* name;
  Timer& model;
  std::function<void()> fire;
  uint64_t seen = 0;
  long long armedMs = 0;
  int fired = 0;

  void Sync(long long nowMs) {
    if (model.Restarts() == seen) return;
    seen = model.Restarts();
    armedMs = nowMs;
  }
  bool Due(long long nowMs) const { return model.Interval() > 0 && nowMs >= armedMs + model.Interval(); }
};

class SimTimers {
 public:
  void Add(const char* name, Timer& model, std::function<void()> fire) {
    timers_.push_back({name, model, std::move(fire)});
  }
  // Re-arms the timers that the handlers (re)started.
  void Sync(long long nowMs) {
    for (auto& t : timers_) t.Sync(nowMs);
  }
  // Fires, in order, each timer whose interval has passed at nowMs; `after` runs after each one
  // (the browser plays what its handler asked for).
  void FireDue(long long nowMs, const std::function<void()>& after) {
    for (auto& t : timers_) {
      if (!t.Due(nowMs)) continue;
      t.armedMs += t.model.Interval();  // a repeating timer; a restart inside re-arms it
      ++t.fired;
      t.fire();
      Sync(nowMs);
      after();
      Sync(nowMs);
    }
  }
  const std::vector<SimTimer>& All() const { return timers_; }

 private:
  std::vector<SimTimer> timers_;
};

}  // namespace rovanta::test
