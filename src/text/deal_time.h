#pragma once
// Days left in the rating window, and the order of deal times.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/clock.h"

namespace rovanta {

inline constexpr int kRatingWindowDays = 15;

// The days left of the 15-day window at `now` in tenths, halves away from zero: 12.45 days is
// 125, -0.04 is 0.
[[nodiscard]] int64_t DaysLeftTenths(const DateTime& dealTime, const DateTime& now);
// "12.5天" for 125, "-1.0天" for -10.
[[nodiscard]] std::string DaysLeftText(int64_t tenths);

// DaysLeftText(DaysLeftTenths(dealTime, now)).
[[nodiscard]] std::string FormatDaysLeft(const DateTime& dealTime, const DateTime& now);
[[nodiscard]] std::string FormatDaysLeft(const DateTime& dealTime, const Clock& clock);

// 1, -1 or 0 as a is later than, earlier than or the same moment as b (date-time readings).
[[nodiscard]] int32_t CompareDealTimes(std::string_view a, std::string_view b);

}  // namespace rovanta
