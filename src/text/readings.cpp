/*
 * Reads integers and date-times out of GBK text and does calendar arithmetic on the results. Both
 * readers first fold full-width forms to ASCII, so one set of digit, sign and separator tests is
 * enough. A date-time is split into parts by a cursor-based reader, and the ranges are checked
 * afterwards. Differences and shifts turn each moment into whole seconds through a day count from
 * 1970-01-01; a shift then turns the sum back into a date.
 */
#include "text/readings.h"

#include <string>

#include "text/ascii.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// Full-width ASCII forms (0xA3 0xA1..0xFE) become their ASCII characters and the ideographic
// space (0xA1 0xA1) a blank; every other double-byte character is kept whole. GBK trail bytes
// are 0x40 or above, so no kept trail byte can pass for a digit, sign or separator.
std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    // A lead byte that ends the text takes the other branch and is copied alone, so s[i + 1] is
    // never read past the end.
    if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
      const unsigned char t = s[i + 1];
      if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        // For example, trail byte 0xB5 gives 0x35, the digit 5.
        out.push_back(static_cast<char>(t - 0x80));
      } else if (b == 0xA1 && t == 0xA1) {
        out.push_back(' ');
      } else {
        out.push_back(static_cast<char>(b));
        out.push_back(static_cast<char>(t));
      }
      i += 2;
    } else {
      out.push_back(static_cast<char>(b));
      ++i;
    }
  }
  return out;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12 because it indexes the table; ReadDateTime tests the month before calling
// this.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Holds only a view, so the folded string must outlive the reader.
class DateTimeReader {
 public:
  explicit DateTimeReader(std::string_view text) : s_(text) {}

  bool Read(DateTime& out) {
    // Missing parts read as 0: "2017-05-01" passes as midnight, while a missing month or day fails
    // the caller's range check.
    out.year = Digits(4);
    Separator(txt::kUnitYear, false);
    out.month = Digits(2);
    Separator(txt::kUnitMonth, false);
    out.day = Digits(2);
    Separator(txt::kUnitDay, true);
    out.hour = Digits(2);
    Separator(txt::kUnitHour, false);
    out.minute = Digits(2);
    Separator(txt::kUnitMinute, false);
    out.second = Digits(2);
    if (i_ < s_.size()) Unit(txt::kUnitSecond);
    // Leftover text, even one trailing blank, fails the whole reading.
    return i_ == s_.size();
  }

 private:
  // Up to maxDigits decimal digits; none gives 0.
  int Digits(int maxDigits) {
    int v = 0;
    for (int k = 0; k < maxDigits && i_ < s_.size() && IsAsciiDigit(s_[i_]); ++k, ++i_) v = v * 10 + (s_[i_] - '0');
    return v;
  }

  // At most one separator: "/", "-", ":", ".", the part's unit character, or after the day a blank.
  void Separator(std::string_view unitUtf8, bool blankToo) {
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    if (c == '/' || c == '-' || c == ':' || c == '.' || (blankToo && c == ' ')) {
      ++i_;
      return;
    }
    Unit(unitUtf8);
  }

  void Unit(std::string_view unitUtf8) {
    // The text is in code page 936, so the UTF-8 constant is converted before its bytes are
    // compared.
    const std::string& unit = Local(unitUtf8);
    if (s_.compare(i_, unit.size(), unit) == 0) i_ += unit.size();
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

// Days since 1970-01-01 of a proleptic Gregorian date.
void CivilFromDays(int64_t z, int64_t& year, int& month, int& day) {
  z += 719468;
  // Rounds down for negative counts too: z = -1 gives era -1, which keeps doe within 0 to 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, which puts the leap day at the end of the counted year.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next calendar year. Day 0 gives yoe 369, era 4 and month 1,
  // hence 1970.
  year = yoe + era * 400 + (month <= 2);
}

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: for 1 May, (153 * 2 + 2) / 5 = 61, the lengths of March and April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int32_t ReadInteger(std::string_view text) {
  const std::string s = FoldFullWidth(text);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t v = 0;  // unsigned, so that overlong numbers wrap instead of overflowing
  for (; i < s.size() && IsAsciiDigit(s[i]); ++i) v = v * 10u + static_cast<uint32_t>(s[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

DateTime ReadDateTime(std::string_view text) {
  const std::string s = FoldFullWidth(text);
  DateTime d;
  // A failed read may have filled some parts of `d`, so `d` is dropped.
  if (!DateTimeReader(s).Read(d)) return kEarliestDateTime;
  if (d.year < 100 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || d.minute > 59 || d.second > 59) {
    return kEarliestDateTime;
  }
  return d;
}

double DaysBetween(const DateTime& a, const DateTime& b) {
  const auto seconds = [](const DateTime& d) {
    return DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
  };
  // Whole seconds first, one division last: a quarter day stays exactly 0.25.
  return static_cast<double>(seconds(a) - seconds(b)) / 86400.0;
}

DateTime AddSeconds(const DateTime& d, int64_t seconds) {
  int64_t total = DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second + seconds;
  // Rounds down so the remainder is never negative: one second before midnight lands on the
  // previous day at 23:59:59.
  const int64_t days = (total >= 0 ? total : total - 86399) / 86400;
  total -= days * 86400;
  DateTime out;
  int64_t year = 0;
  CivilFromDays(days, year, out.month, out.day);
  out.year = static_cast<int>(year);
  out.hour = static_cast<int>(total / 3600);
  out.minute = static_cast<int>(total / 60 % 60);
  out.second = static_cast<int>(total % 60);
  return out;
}

}  // namespace rovanta
