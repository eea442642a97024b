#include "text/unescape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text/charset.h"

namespace rovanta {

namespace {

constexpr std::array<int8_t, 256> MakeHexTable() {
  std::array<int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = c >= '0' && c <= '9' ? static_cast<int8_t>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                  : int8_t{-1};
  }
  return t;
}
constexpr std::array<int8_t, 256> kHexValue = MakeHexTable();

int HexDigit(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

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
  // The result is never longer than the text: an escape of six or three bytes gives at most two
  // or one, every other byte one. Two spare bytes take the store of a unit that gives fewer.
  std::string out(text.size() + 2, '\0');
  char* w = out.data();
  uint32_t last = 0;
  const uint16_t* codes = WideUnitLocalCodes();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] != '%') {
      // Copy the run up to the next escape: a short one byte by byte, a long one at once.
      const size_t stop = std::min(n, i + 8);
      while (i < stop && text[i] != '%') *w++ = text[i++];
      if (i == stop && i < n && text[i] != '%') {
        const void* next = std::memchr(text.data() + i, '%', n - i);
        const size_t j = next ? static_cast<size_t>(static_cast<const char*>(next) - text.data()) : n;
        std::memcpy(w, text.data() + i, j - i);
        w += j - i;
        i = j;
      }
      continue;
    }
    if (i + 1 < n && text[i + 1] == 'u') {
      // One group is one unit: the same as Utf16HexToText of it, without its buffers. Four
      // digits, the usual case, read directly.
      char16_t unit;
      if (i + 6 <= n) {
        const int d0 = HexDigit(text[i + 2]), d1 = HexDigit(text[i + 3]), d2 = HexDigit(text[i + 4]),
                  d3 = HexDigit(text[i + 5]);
        if ((d0 | d1 | d2 | d3) >= 0) {
          unit = static_cast<char16_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
        } else {
          uint32_t unitLast = 0;
          unit = UnitOfGroup(text.substr(i + 2, 4), unitLast);
        }
      } else {
        uint32_t unitLast = 0;
        unit = UnitOfGroup(text.substr(i + 2, 4), unitLast);
      }
      // Two bytes are always written; the length says how many count. A character GBK lacks
      // gives "?", the zero unit nothing.
      const uint32_t code = codes[unit];
      const bool pair = code >= 0x100;
      const uint32_t single = code != 0 ? code : '?';
      w[0] = static_cast<char>(pair ? code >> 8 : single);
      w[1] = static_cast<char>(code & 0xFF);
      w += pair ? 2 : (unit != 0 ? 1 : 0);
      i += 6;
      continue;
    }
    const std::string_view group = i + 1 < n ? text.substr(i + 1, 2) : std::string_view();
    const uint32_t v = ReadHex(group, last) & 0xFF;
    if (v != 0) *w++ = static_cast<char>(v);
    i += 3;
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace rovanta
