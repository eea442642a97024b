/*
 * Checks the three steps that let the program follow the marketplace's time: turning UTC seconds
 * into a zone's calendar, reading the date of an HTTP reply, and correcting this machine's clock
 * by the difference.
 */
#include "text/market_clock.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

struct AtOffset {
  const char* name;
  int64_t utc;
  int32_t offsetMinutes;
  DateTime expected;
};

// 1494633599 is 23:59:59 UTC on 12 May, so 480 minutes more gives 07:59:59 on the 13th. The row at
// -1 needs division that rounds down; truncation would put it in 1970.
TEST(DateTimeAtOffset, GivesTheCalendarOfTheZone) {
  const AtOffset cases[] = {
      {"epoch in the market's zone", 0, 480, {1970, 1, 1, 8, 0, 0}},
      {"late UTC evening is the next day there", 1494633599, 480, {2017, 5, 13, 7, 59, 59}},
      {"west of UTC, the day before", 1494633600 - 1, -300, {2017, 5, 12, 18, 59, 59}},
      {"a leap day", 1709164800 + 3600, 480, {2024, 2, 29, 9, 0, 0}},
      {"before 1970", -1, 0, {1969, 12, 31, 23, 59, 59}},
  };
  for (const AtOffset& c : cases) EXPECT_EQ(DateTimeAtOffset(c.utc, c.offsetMinutes), c.expected) << c.name;
}

TEST(ReadHttpDate, ReadsThePreferredFormOnly) {
  const struct {
    const char* name;
    const char* text;
    std::optional<int64_t> expected;
  } cases[] = {
      {"the form servers send", "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"a leap day", "Thu, 29 Feb 2024 01:00:00 GMT", 1709168400},
      {"obsolete RFC 850 form", "Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
      {"asctime form", "Sun Nov  6 08:49:37 1994", std::nullopt},
      {"another zone", "Sun, 06 Nov 1994 08:49:37 CST", std::nullopt},
      {"a month that is none", "Sun, 06 Nox 1994 08:49:37 GMT", std::nullopt},
      {"hour out of range", "Sun, 06 Nov 1994 24:49:37 GMT", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHttpDate(c.text), c.expected) << c.name;
}

// The market's reading is taken only beyond five minutes, and a later reading within them puts
// this machine's clock back in charge.
TEST(MarketClock, FollowsTheMarketOnlyBeyondTheTolerance) {
  // The lambda holds this variable by reference, so changing it moves the machine's clock.
  int64_t machine = 1494604800;  // 2017-05-12 16:00:00 UTC
  MarketClock clock(480, [&machine] { return machine; });
  EXPECT_EQ(clock.Now(), (DateTime{2017, 5, 13, 0, 0, 0}));
  // Exactly 300 seconds is still within the tolerance and gives 0; 301 is beyond it and comes back
  // with its sign.
  EXPECT_EQ(clock.NoteMarketTime(machine + 300), 0);
  EXPECT_EQ(clock.NoteMarketTime(machine - 301), -301);
  EXPECT_EQ(clock.Now(), (DateTime{2017, 5, 12, 23, 54, 59}));
  // The new difference replaces the old -301 and is not added to it.
  EXPECT_EQ(clock.NoteMarketTime(machine + 3 * 3600), 3 * 3600);
  machine += 60;
  EXPECT_EQ(clock.Now(), (DateTime{2017, 5, 13, 3, 1, 0}));
  EXPECT_EQ(clock.NoteMarketTime(machine + 10), 0);
  // The three-hour correction is gone: only the machine's own 60 seconds remain.
  EXPECT_EQ(clock.Now(), (DateTime{2017, 5, 13, 0, 1, 0}));
}

}  // namespace
}  // namespace rovanta
