#include "text/unescape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/ascii.h"
#include "text/charset.h"

#include "text/vector_paths.h"

namespace rovanta {

namespace {

// HexDigitValue as a table: the hot loop reads a digit without branches.
constexpr std::array<int8_t, 256> MakeHexTable() {
  std::array<int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<int8_t>(HexDigitValue(static_cast<char>(c)));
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

// The value of the four hex digits at `p`, or -1 when one of them is none.
inline int FourHexDigits(const char* p) {
  const int d0 = HexDigit(p[0]), d1 = HexDigit(p[1]), d2 = HexDigit(p[2]), d3 = HexDigit(p[3]);
  return (d0 | d1 | d2 | d3) >= 0 ? d0 << 12 | d1 << 8 | d2 << 4 | d3 : -1;
}

// What a "%u" group of each unit writes, as WideToLocal of the unit alone: its bytes in text
// order when stored little-endian, and their number in bits 16 and up (a character GBK lacks
// gives "?", the zero unit nothing).
const uint32_t* UnitBytes() {
  static const std::vector<uint32_t> table = [] {
    const uint16_t* codes = WideUnitLocalCodes();
    std::vector<uint32_t> t(0x10000);
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
      const uint32_t code = codes[unit];
      if (code >= 0x100) {
        t[unit] = (code >> 8 | (code & 0xFF) << 8) | 2u << 16;
      } else {
        t[unit] = code != 0 ? (code | 1u << 16) : unit != 0 ? ('?' | 1u << 16) : 0u;
      }
    }
    return t;
  }();
  return table.data();
}

// Writes what a "%u" group of `unit` gives: two bytes are always stored, the length says how
// many count.
inline char* PutUnit(char* w, const uint32_t* unitBytes, uint32_t unit) {
  const uint32_t bytes = unitBytes[unit];
  std::memcpy(w, &bytes, 2);
  return w + (bytes >> 16);
}

// One step from `i`: the run of bytes up to the next escape, or one escape.
__attribute__((always_inline)) inline void Step(std::string_view text, size_t& i, char*& w, uint32_t& last, const uint32_t* unitBytes) {
  const size_t n = text.size();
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
    return;
  }
  if (i + 1 < n && text[i + 1] == 'u') {
    // One group is one unit: the same as Utf16HexToText of it, without its buffers. Four
    // digits, the usual case, read directly.
    const int direct = i + 6 <= n ? FourHexDigits(text.data() + i + 2) : -1;
    uint32_t unitLast = 0;
    const char16_t unit =
        direct >= 0 ? static_cast<char16_t>(direct) : UnitOfGroup(text.substr(i + 2, 4), unitLast);
    w = PutUnit(w, unitBytes, unit);
    i += 6;
    return;
  }
  uint32_t v;
  if (i + 3 <= n) {
    // ReadHex of the two bytes, read directly.
    const int d0 = HexDigit(text[i + 1]), d1 = HexDigit(text[i + 2]);
    if (d0 >= 0) last = d1 >= 0 ? static_cast<uint32_t>(d0 << 4 | d1) : static_cast<uint32_t>(d0);
    v = last & 0xFF;
  } else {
    const std::string_view group = i + 1 < n ? text.substr(i + 1, 2) : std::string_view();
    v = ReadHex(group, last) & 0xFF;
  }
  if (v != 0) *w++ = static_cast<char>(v);
  i += 3;
}

#if ROVANTA_TEXT_SSSE3
// For sixteen bytes from a "%": bits 0-5 set when they start a "%uXXXX" group of four hex digits,
// bits 6-11 when a second follows; `units` gets the group's units, the first in the low half.
__attribute__((target("ssse3"))) inline unsigned TwoGroups(__m128i x, uint32_t& units) {
  const __m128i pattern = _mm_setr_epi8('%', 'u', 0, 0, 0, 0, '%', 'u', 0, 0, 0, 0, 0, 0, 0, 0);
  // Hex digits by their two nibbles: a byte is one when the two look-ups share a bit (bit 0: row
  // 3 up to '9', bit 1: rows 4 and 6 from 'A' or 'a' up to 'F' or 'f'); its value is the low
  // nibble plus 9 for a letter.
  const __m128i hexByHigh = _mm_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i hexByLow = _mm_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
  const __m128i letterAdd = _mm_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i weights = _mm_setr_epi8(16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1);
  // The byte pairs of digits 2-3, 4-5 and 8-9, 10-11, as two 16-bit units.
  const __m128i order = _mm_setr_epi8(4, 2, 10, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
  const __m128i low = _mm_and_si128(x, nibble);
  const __m128i notHex =
      _mm_cmpeq_epi8(_mm_and_si128(_mm_shuffle_epi8(hexByLow, low), _mm_shuffle_epi8(hexByHigh, high)), _mm_setzero_si128());
  const __m128i value = _mm_add_epi8(low, _mm_shuffle_epi8(letterAdd, high));
  units = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(_mm_maddubs_epi16(value, weights), order)));
  // Where each byte is as it should be: "%u" at the pattern's places, a hex digit at the others.
  const __m128i atPattern = _mm_setr_epi8(-1, -1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i atDigits = _mm_setr_epi8(0, 0, -1, -1, -1, -1, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0);
  const __m128i fits =
      _mm_or_si128(_mm_and_si128(atPattern, _mm_cmpeq_epi8(x, pattern)), _mm_andnot_si128(notHex, atDigits));
  return static_cast<unsigned>(_mm_movemask_epi8(fits));
}

// Sixteen bytes at a time while as many are left: a run of plain bytes up to the next "%" in one
// store, "%uXXXX" groups with four hex digits from vector compares, up to four a step; anything
// else one step as above.
__attribute__((target("ssse3"))) void Blocks(std::string_view text, size_t& at, char*& out, uint32_t& last,
                                             const uint32_t* unitBytes) {
  const char* s = text.data();
  const size_t n = text.size();
  char* w = out;
  size_t i = at;
  while (i + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (s[i] != '%') {
      // The output is never ahead of the input, so sixteen bytes fit.
      const unsigned percent = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('%'))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
      // A branch, not a select: the next load then need not wait for this one.
      if (percent == 0) {
        w += 16;
        i += 16;
        continue;
      }
      const auto run = static_cast<unsigned>(__builtin_ctz(percent));
      w += run;
      i += run;
      continue;
    }
    uint32_t units;
    const unsigned good = TwoGroups(x, units);
    if ((good & 0x3F) != 0x3F) {
      Step(text, i, w, last, unitBytes);
      continue;
    }
    w = PutUnit(w, unitBytes, units & 0xFFFF);
    if ((good & 0xFC0) != 0xFC0) {
      i += 6;
      continue;
    }
    w = PutUnit(w, unitBytes, units >> 16);
    i += 12;
    if (i + 16 > n) break;
    // Two more where they follow.
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned next = TwoGroups(y, units);
    if (next != 0xFFF) continue;
    w = PutUnit(w, unitBytes, units & 0xFFFF);
    w = PutUnit(w, unitBytes, units >> 16);
    i += 12;
  }
  at = i;
  out = w;
}
#endif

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
  const uint32_t* unitBytes = UnitBytes();
  size_t i = 0;
#if ROVANTA_TEXT_SSSE3
  if (text_detail::HasSsse3()) Blocks(text, i, w, last, unitBytes);
#endif
  while (i < text.size()) Step(text, i, w, last, unitBytes);
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace rovanta
