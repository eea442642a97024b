#include "text/deal_time.h"

#include <cmath>

#include "text/system_texts.h"

namespace rovanta {

int64_t DaysLeftTenths(const DateTime& dealTime, const DateTime& now) {
  const double left = kRatingWindowDays - DaysBetween(now, dealTime);
  // Nearest tenth, halves away from zero; the tiny addend keeps 122.5 from falling to 122.4999.
  const double scaled = std::fabs(left) * 10.0 + 0.000000000001;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1.0;
  // The tenths count fits well inside 13 significant digits (dates span under 4 million days).
  const auto tenths = static_cast<int64_t>(whole);
  return left < 0 ? -tenths : tenths;  // a value that rounds to zero is 0
}

std::string DaysLeftText(int64_t tenths) {
  // Written as integer part and one decimal: exact, never in exponent form.
  const int64_t magnitude = tenths < 0 ? -tenths : tenths;
  std::string out;
  if (tenths < 0) out += '-';
  out += std::to_string(magnitude / 10);
  out += '.';
  out += static_cast<char>('0' + magnitude % 10);
  out += Local(txt::kDaysUnit);
  return out;
}

std::string FormatDaysLeft(const DateTime& dealTime, const DateTime& now) {
  return DaysLeftText(DaysLeftTenths(dealTime, now));
}

std::string FormatDaysLeft(const DateTime& dealTime, const Clock& clock) {
  return FormatDaysLeft(dealTime, clock.Now());
}

int32_t CompareDealTimes(std::string_view a, std::string_view b) {
  const DateTime x = ReadDateTime(a);
  const DateTime y = ReadDateTime(b);
  if (x > y) return 1;
  if (x < y) return -1;
  return 0;
}

}  // namespace rovanta
