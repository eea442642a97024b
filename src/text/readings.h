#pragma once
// The integer reading and the date-time reading of texts typed by users or taken from pages.
#include <cstdint>
#include <string_view>

namespace rovanta {

// Full-width ASCII forms (lead byte 0xA3) count as ASCII, the ideographic space as a blank;
// leading blanks skipped, optional sign, decimal digits up to the first other character.
// No leading digits gives 0. Values beyond 32 bits wrap as the low 32 bits.
[[nodiscard]] int32_t ReadInteger(std::string_view text);

struct DateTime {
  int year = 100;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The earliest moment, which every unreadable text reads as.
inline constexpr DateTime kEarliestDateTime{};

// Reads "2017-05-01 12:00:00" and the other separators and unit characters; anything
// malformed or out of range reads as kEarliestDateTime.
[[nodiscard]] DateTime ReadDateTime(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date, and the date of such a count.
[[nodiscard]] int64_t DaysFromCivil(int64_t y, int m, int d);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);

// a - b in days, with fractions.
[[nodiscard]] double DaysBetween(const DateTime& a, const DateTime& b);

// `d` moved by `seconds` (either way) on the calendar, with no time zone in between.
[[nodiscard]] DateTime AddSeconds(const DateTime& d, int64_t seconds);

}  // namespace rovanta
