#include "text/market_clock.h"

#include <array>
#include <ctime>

#include "text/ascii.h"
#include "text/readings.h"

namespace rovanta {

namespace {

int64_t SystemUtcSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// The `n` digits at `at`, nothing when they are not all there.
std::optional<int> Digits(std::string_view text, size_t at, size_t n) {
  if (at + n > text.size()) return std::nullopt;
  const std::optional<uint64_t> v = AsciiDigitsValue(text.substr(at, n));
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

MarketClock::MarketClock(int32_t utcOffsetMinutes, std::function<int64_t()> utcNow)
    : offsetMinutes_(utcOffsetMinutes), utcNow_(utcNow ? std::move(utcNow) : SystemUtcSeconds) {}

int64_t MarketClock::MachineUtcSeconds() const { return utcNow_(); }

DateTime MarketClock::Now() const { return DateTimeAtOffset(MachineUtcSeconds() + correction_, offsetMinutes_); }

int64_t MarketClock::NoteMarketTime(int64_t marketUtcSeconds) {
  const int64_t difference = marketUtcSeconds - MachineUtcSeconds();
  const bool beyond = difference > kMarketClockToleranceSeconds || difference < -kMarketClockToleranceSeconds;
  correction_ = beyond ? difference : 0;
  return correction_;
}

DateTime DateTimeAtOffset(int64_t utcSeconds, int32_t offsetMinutes) {
  const int64_t local = utcSeconds + static_cast<int64_t>(offsetMinutes) * 60;
  int64_t days = local / 86400;
  int64_t secondOfDay = local % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  return DateTime{static_cast<int>(year), month, day, static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60)};
}

std::optional<int64_t> ReadHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions.
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  int month = 0;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (text.substr(8, 3) == kMonths[i]) month = static_cast<int>(i) + 1;
  const auto day = Digits(text, 5, 2), year = Digits(text, 12, 4);
  const auto hour = Digits(text, 17, 2), minute = Digits(text, 20, 2), second = Digits(text, 23, 2);
  if (month == 0 || !day || !year || !hour || !minute || !second) return std::nullopt;
  if (*day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  return DaysFromCivil(*year, month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace rovanta
