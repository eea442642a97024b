#pragma once
// Calendar days as consecutive numbers, for the history's day ranges and the chart: day 0 is
// 1970-01-01 in the proleptic Gregorian calendar (Howard Hinnant's days-from-civil).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/readings.h"

namespace rovanta {

[[nodiscard]] int64_t DayNumber(int year, int month, int day);
[[nodiscard]] inline int64_t DayNumber(const DateTime& t) { return DayNumber(t.year, t.month, t.day); }
// "YYYY-MM-DD" of a day number.
[[nodiscard]] std::string DayText(int64_t dayNumber);
// The day number of a text that starts "YYYY-MM-DD"; nothing for any other text.
[[nodiscard]] std::optional<int64_t> DayNumberOf(std::string_view text);
// "YYYY-MM-DD HH:MM:SS", the form the history stores its times in.
[[nodiscard]] std::string TimeText(const DateTime& t);

}  // namespace rovanta
