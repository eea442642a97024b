// The integer reading (threshold typed by the user) and the date-time reading (deal times from
// detail pages), with what is built on them: days left in tenths and as text, the deal-time order.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/deal_time.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace {

bool Valid(const rovanta::DateTime& d) {
  return d == rovanta::kEarliestDateTime ||
         (d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 &&
          d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 59);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = rovanta::fuzz::Split(rovanta::fuzz::AsView(data, size), 2);
  const std::string_view a = parts[0], b = parts[1];

  (void)rovanta::ReadInteger(a);
  // A plain decimal number that fits reads as itself.
  if (!a.empty() && a.size() <= 10 && a.find_first_not_of("0123456789") == std::string_view::npos) {
    const long long v = std::stoll(std::string(a));
    if (v <= INT32_MAX) FUZZ_CHECK(rovanta::ReadInteger(a) == v);
  }

  const rovanta::DateTime x = rovanta::ReadDateTime(a), y = rovanta::ReadDateTime(b);
  FUZZ_CHECK(Valid(x) && Valid(y));
  const int32_t ab = rovanta::CompareDealTimes(a, b), ba = rovanta::CompareDealTimes(b, a);
  FUZZ_CHECK(ab == -ba);
  FUZZ_CHECK(rovanta::CompareDealTimes(a, a) == 0);
  FUZZ_CHECK((ab > 0) == (x > y));

  // Days left: the tenths the auto-rater compares are within rounding of the exact figure, and
  // the text shows exactly those tenths: "[-]digits.digit天".
  const int64_t tenths = rovanta::DaysLeftTenths(x, y);
  const double expected = rovanta::kRatingWindowDays - rovanta::DaysBetween(y, x);
  FUZZ_CHECK(std::fabs(static_cast<double>(tenths) / 10 - expected) <= 0.05 + 1e-6);
  const std::string left = rovanta::FormatDaysLeft(x, y);
  FUZZ_CHECK(left == rovanta::DaysLeftText(tenths));
  const std::string& unit = rovanta::Local(rovanta::txt::kDaysUnit);
  FUZZ_CHECK(left.size() > unit.size() + 2 && left.compare(left.size() - unit.size(), unit.size(), unit) == 0);
  FUZZ_CHECK(rovanta::FormatDaysLeft(x, x) == "15.0" + unit);
  return 0;
}
