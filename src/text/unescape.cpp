#include "text/unescape.h"

#include <cstdint>

#include "text/charset.h"

namespace rovanta {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The leading hex digits of a short group. A group that does not start with a digit leaves
// `last` as it is: the number then used is the last one read in the same call.
uint32_t ReadHex(std::string_view group, uint32_t& last) {
  if (group.empty() || HexDigit(group[0]) < 0) return last;
  uint32_t v = 0;
  for (char c : group) {
    const int d = HexDigit(c);
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  last = v;
  return v;
}

// One UTF-16 unit from a group of up to four hex characters: the low byte from the last two
// characters, read first, then the high byte from the first two. In a short group the halves
// overlap ("12" is 0x1212).
char16_t UnitOfGroup(std::string_view group, uint32_t& last) {
  const std::string_view low = group.size() > 2 ? group.substr(group.size() - 2) : group;
  const std::string_view high = group.substr(0, 2);
  const uint32_t lowByte = ReadHex(low, last) & 0xFF;
  const uint32_t highByte = ReadHex(high, last) & 0xFF;
  return static_cast<char16_t>(highByte << 8 | lowByte);
}

}  // namespace

std::string Utf16HexToText(std::string_view hex) {
  std::string units;
  units.reserve(hex.size() / 2 + 4);
  uint32_t last = 0;
  for (size_t i = 0; i < hex.size(); i += 4) {
    const char16_t unit = UnitOfGroup(hex.substr(i, 4), last);
    units.push_back(static_cast<char>(unit & 0xFF));
    units.push_back(static_cast<char>(unit >> 8));
  }
  units.append(2, '\0');
  return WideToLocal(units);
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  uint32_t last = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c != '%') {
      // Copy the run up to the next escape at once.
      size_t j = text.find('%', i);
      if (j == std::string_view::npos) j = n;
      out.append(text.data() + i, j - i);
      i = j;
      continue;
    }
    if (i + 1 < n && text[i + 1] == 'u') {
      // One group is one unit: the same as Utf16HexToText of it, without its buffers.
      uint32_t unitLast = 0;
      AppendWideUnitAsLocal(out, UnitOfGroup(text.substr(i + 2, 4), unitLast));
      i += 6;
      continue;
    }
    const std::string_view group = i + 1 < n ? text.substr(i + 1, 2) : std::string_view();
    const uint32_t v = ReadHex(group, last) & 0xFF;
    if (v != 0) out.push_back(static_cast<char>(v));
    i += 3;
  }
  return out;
}

}  // namespace rovanta
