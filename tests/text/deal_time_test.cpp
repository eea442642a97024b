/*
 * Checks the text for the days left after a deal, the clocks it can read the present from, and the
 * ordering of deal times given as text. Fixed dates make the results exact; only the system clock
 * test depends on the real time.
 */
#include "text/deal_time.h"

#include <gtest/gtest.h>

#include "support/manual_clock.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

DateTime D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateTime{y, mo, d, h, mi, s}; }

// The unit is converted to the local code page, the form in which the formatter returns its text.
std::string Days(std::string_view number) { return std::string(number) + Local(txt::kDaysUnit); }

// The value is 15 minus the days since the deal: a deal at midnight on 18 May is 2.5 days old at
// noon on the 20th, which leaves 12.5. The 12.25 rows settle the rounding, since half-to-even
// would give 12.2.
TEST(FormatDaysLeft, WritesOneDecimalWithHalvesAwayFromZero) {
  const DateTime now = D(2017, 5, 20, 12);
  struct Case {
    DateTime deal;
    const char* out;
  } cases[] = {
      {now, "15.0"},
      {D(2017, 5, 18, 0), "12.5"},             // 2.5 days ago
      {D(2017, 5, 17, 18), "12.3"},            // 12.25 left
      {D(2017, 4, 23, 6), "-12.3"},            // -12.25 left
      {D(2017, 5, 5, 12), "0.0"},              // exactly 15 days ago
      {D(2017, 4, 30, 12), "-5.0"},            // 20 days ago
      {D(2017, 5, 20, 11), "15.0"},            // 1 hour ago: 14.958
      {D(2017, 5, 19, 0), "13.5"},             // 36 hours ago
      {D(2017, 5, 21, 12), "16.0"},            // deal in the future
      {D(2017, 5, 5, 12, 57, 36), "0.0"},      // 0.04 left
      {D(2017, 5, 5, 11, 2, 24), "0.0"},       // -0.04 left: no negative zero
      {D(2017, 5, 5, 10, 48), "-0.1"},         // -0.05 left: half goes away from zero
      {D(2017, 5, 5, 13, 12), "0.1"},          // 0.05 left
      {kEarliestDateTime, "-700294.5"},        // an unreadable deal time
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDaysLeft(c.deal, now), Days(c.out)) << c.out;
}

TEST(FormatDaysLeft, TakesTheCurrentTimeFromTheClock) {
  ManualClock clock(D(2017, 5, 20, 12));
  EXPECT_EQ(FormatDaysLeft(D(2017, 5, 18), clock), Days("12.5"));
  // The same deal loses one day once the clock moves by one, so the time must be read on each
  // call.
  clock.Set(D(2017, 5, 21, 12));
  EXPECT_EQ(FormatDaysLeft(D(2017, 5, 18), clock), Days("11.5"));
}

TEST(SystemClock, ReadsTheLocalClockAsAValidDateTime) {
  const DateTime now = SystemClock().Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_LE(now.month, 12);
  // The date is written without padding, such as 2024-3-7, so this also needs the reader to accept
  // one-digit months and days.
  EXPECT_EQ(ReadDateTime(std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day)).day,
            now.day);
}

// The texts have to be parsed, not compared as strings: "/" sorts after "-", so the two spellings
// of 1 May would otherwise come out unequal.
TEST(CompareDealTimes, OrdersByMomentWithUnreadableTextsEarliest) {
  struct Case {
    const char* a;
    const char* b;
    int32_t out;
  } cases[] = {
      {"2017-05-01 12:00:00", "2017-05-01 12:00:01", -1},
      {"2017-05-02 00:00:00", "2017-05-01 23:59:59", 1},
      {"2017-05-01 12:00:00", "2017/5/1 12:00:00", 0},   // same moment, other form
      {"", "0100-01-01", 0},                             // unreadable is 1 January 100
      {"", "2017-05-01", -1},
      {"garbage", "", 0},
      {"2018-01-01", "2017-12-31 23:59:59", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareDealTimes(c.a, c.b), c.out) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace rovanta
