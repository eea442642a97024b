// The integer reading (threshold typed by the user) and the date-time reading (deal times from
// detail pages), with what is built on them: days left, the deal-time order, the timer's reading
// of a days-left text.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "rating/rating_timers.h"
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

  // Days left: "[-]digits.digit天", and the timer reads back its value to within rounding.
  const std::string left = rovanta::FormatDaysLeft(x, y);
  const std::string& unit = rovanta::Local(rovanta::txt::kDaysUnit);
  FUZZ_CHECK(left.size() > unit.size() + 2 && left.compare(left.size() - unit.size(), unit.size(), unit) == 0);
  const double expected = rovanta::kRatingWindowDays - rovanta::DaysBetween(y, x);
  FUZZ_CHECK(std::fabs(rovanta::LeadingDecimal(left) - expected) <= 0.05 + 1e-6);
  FUZZ_CHECK(rovanta::FormatDaysLeft(x, x) == "15.0" + unit);

  (void)rovanta::LeadingDecimal(a);
  return 0;
}
