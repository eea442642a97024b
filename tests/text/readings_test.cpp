#include "text/readings.h"

#include <gtest/gtest.h>

#include "text/system_texts.h"

namespace rovanta {
namespace {

TEST(ReadInteger, ReadsLeadingDigitsWithFullWidthFormsAndBlanks) {
  struct Case {
    std::string in;
    int32_t out;
  } cases[] = {
      {"", 0},
      {"5", 5},
      {"  12abc", 12},
      {"-7", -7},
      {"+8", 8},
      {"abc", 0},
      {"- 5", 0},
      {"3.9", 3},
      {"\xA3\xB1\xA3\xB2", 12},            // full-width 12
      {"\xA1\xA1\xA3\xAD\xA3\xB3", -3},    // ideographic space, full-width minus, 3
      {"\xA1\xA1 \xA1\xA1" "7", 7},
      {"\xA3\xB1" "0", 10},                // mixed widths
      {"\xB6\xD4" "5", 0},                 // another double-byte character stops the reading
      {"\t5", 0},                          // only the two blanks are skipped
      {"2147483647", 2147483647},
      {"4294967297", 1},                   // wraps to the low 32 bits
      {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInteger(c.in), c.out) << c.in;
}

DateTime D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateTime{y, mo, d, h, mi, s}; }

TEST(ReadDateTime, ReadsSeparatorsUnitsAndFullWidthForms) {
  const auto L = [](std::string_view utf8) { return Local(utf8); };
  struct Case {
    std::string in;
    DateTime out;
  } cases[] = {
      {"2017-05-01 12:00:00", D(2017, 5, 1, 12)},
      {"2017/5/1 8:09:07", D(2017, 5, 1, 8, 9, 7)},
      {"2017.05.01", D(2017, 5, 1)},                    // no time of day: midnight
      {"2017-05-01 12", D(2017, 5, 1, 12)},
      {"2017-05-01 12:30", D(2017, 5, 1, 12, 30)},
      {"2017:05:01:12:30:15", D(2017, 5, 1, 12, 30, 15)},
      {"2017-05-01-12-30-15", D(2017, 5, 1, 12, 30, 15)},
      {"20170501", D(2017, 5, 1)},                      // separators may be left out
      {"20170501123015", D(2017, 5, 1, 12, 30, 15)},
      {L("2017年5月1日12时30分15秒"), D(2017, 5, 1, 12, 30, 15)},
      {L("2017年5月1日"), D(2017, 5, 1)},
      {L("2017年5月1日 ") , kEarliestDateTime},       // one separator only after the day
      {L("２０１７－０５－０１　１２：００：００"), D(2017, 5, 1, 12)},  // full-width and ideographic space
      {"0100-01-01 00:00:00", D(100, 1, 1)},
      {"9999-12-31 23:59:59", D(9999, 12, 31, 23, 59, 59)},
      {"2016-02-29", D(2016, 2, 29)},                   // leap year
      {"2000-02-29", D(2000, 2, 29)},                   // divisible by 400
      // Rejected: all read as 1 January 100.
      {"", kEarliestDateTime},
      {"99-01-01", kEarliestDateTime},                  // year below 100
      {"2017-02-29", kEarliestDateTime},
      {"1900-02-29", kEarliestDateTime},                // century, not a leap year
      {"2017-04-31", kEarliestDateTime},
      {"2017-13-01", kEarliestDateTime},
      {"2017-00-10", kEarliestDateTime},
      {"2017-05-00", kEarliestDateTime},
      {"2017-05-01 24:00:00", kEarliestDateTime},
      {"2017-05-01 12:60:00", kEarliestDateTime},
      {"2017-05-01 12:00:60", kEarliestDateTime},
      {"2017-05-01 12:00:00 ", kEarliestDateTime},      // only the end or the second unit after the second
      {"2017-05-01T12:00:00", kEarliestDateTime},
      {"2017--05-01", kEarliestDateTime},               // month digits missing: month 0
      {"2017-05-01  12:00", kEarliestDateTime},         // two separators
      {"abc", kEarliestDateTime},
      {L("2017月5月1日"), kEarliestDateTime},           // a unit character belongs to its own part
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDateTime(c.in), c.out) << c.in;
}

TEST(DaysBetween, CountsWholeDaysAndFractionsAcrossMonthsAndLeapYears) {
  EXPECT_DOUBLE_EQ(DaysBetween(D(2017, 5, 1), D(2017, 5, 1)), 0.0);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2017, 5, 3, 18), D(2017, 5, 1)), 2.75);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2017, 5, 1), D(2017, 5, 3, 18)), -2.75);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2016, 3, 1), D(2016, 2, 28)), 2.0);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2017, 3, 1), D(2017, 2, 28)), 1.0);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2018, 1, 1), D(2017, 12, 31, 23, 59, 59)), 1.0 / 86400);
  EXPECT_DOUBLE_EQ(DaysBetween(D(2001, 1, 1), D(100, 1, 1)), 694326.0);
}

TEST(AddSeconds, MovesAcrossDaysMonthsLeapDaysAndYearsBothWays) {
  struct Case {
    DateTime from;
    int64_t seconds;
    DateTime to;
  } const cases[] = {
      {D(2017, 5, 1, 12), 0, D(2017, 5, 1, 12)},
      {D(2017, 5, 1, 23, 59, 30), 45, D(2017, 5, 2, 0, 0, 15)},
      {D(2016, 2, 28, 23), 3600, D(2016, 2, 29)},
      {D(2017, 2, 28, 23), 3600, D(2017, 3, 1)},
      {D(2017, 12, 31, 23, 50), 600, D(2018, 1, 1)},
      {D(2018, 1, 1), -1, D(2017, 12, 31, 23, 59, 59)},
      {D(2016, 3, 1, 0, 0, 10), -86400, D(2016, 2, 29, 0, 0, 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddSeconds(c.from, c.seconds), c.to) << c.seconds;
    EXPECT_DOUBLE_EQ(DaysBetween(AddSeconds(c.from, c.seconds), c.from), static_cast<double>(c.seconds) / 86400);
  }
}

}  // namespace
}  // namespace rovanta
