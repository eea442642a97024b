#pragma once
// The marketplace's own wall clock. Deal times are written in the marketplace's zone, so the days
// left are counted against the marketplace's time of day there, whatever zone this machine is
// set to; and when this machine's clock is off, the marketplace's reading of the time (the Date
// header of its replies) stands in for it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "text/clock.h"

namespace rovanta {

// The zone of the real marketplace: UTC+8, without daylight saving.
inline constexpr int32_t kMarketUtcOffsetMinutes = 8 * 60;
// A difference up to this much between this machine and the marketplace is left alone.
inline constexpr int64_t kMarketClockToleranceSeconds = 5 * 60;

class MarketClock final : public Clock {
 public:
  // `utcNow` gives this machine's UTC instant in seconds since 1970; the system clock by default.
  explicit MarketClock(int32_t utcOffsetMinutes = kMarketUtcOffsetMinutes, std::function<int64_t()> utcNow = {});

  // The marketplace's date and time of day now: this machine's instant plus the correction, in
  // the marketplace's zone.
  DateTime Now() const override;

  // This machine's UTC instant, uncorrected.
  [[nodiscard]] int64_t MachineUtcSeconds() const;

  // The marketplace said it is `marketUtcSeconds` now. Beyond the tolerance its reading is taken
  // from here on; within it, this machine's own. Gives the correction in effect afterwards.
  int64_t NoteMarketTime(int64_t marketUtcSeconds);
  [[nodiscard]] int64_t CorrectionSeconds() const { return correction_; }

  // Whether the seller has been told of a difference yet (once a run).
  [[nodiscard]] bool DifferenceTold() const { return told_; }
  void SetDifferenceTold() { told_ = true; }

 private:
  int32_t offsetMinutes_;
  std::function<int64_t()> utcNow_;
  int64_t correction_ = 0;
  bool told_ = false;
};

// The calendar date and time of day of `utcSeconds` at `offsetMinutes` east of UTC.
[[nodiscard]] DateTime DateTimeAtOffset(int64_t utcSeconds, int32_t offsetMinutes);

// An HTTP Date header in its preferred form ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since
// 1970; nullopt for anything else (the obsolete forms included: the marketplace sends this one).
[[nodiscard]] std::optional<int64_t> ReadHttpDate(std::string_view text);

}  // namespace rovanta
