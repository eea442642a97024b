#pragma once
// The codecs as they were before their block-wise rewrite, kept word for word as the reference
// of the differential tests and the benchmark: the rewritten ones must give the same bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/charset.h"

namespace rovanta::reference {

namespace form_detail {
// Per byte: what it becomes (padded to four bytes, so that it can be stored in one move)
// and how many of those bytes count.
struct Encoded {
  char bytes[4];
  size_t length;
};

constexpr bool IsUnreserved(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
         c == '_';
}

constexpr std::array<Encoded, 256> MakeTable(bool keepUnreserved) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::array<Encoded, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (keepUnreserved && IsUnreserved(b)) {
      t[b] = Encoded{{static_cast<char>(b), 0, 0, 0}, 1};
    } else {
      t[b] = Encoded{{'%', kHex[b >> 4], kHex[b & 0x0F], 0}, 3};
    }
  }
  return t;
}

constexpr std::array<Encoded, 256> kSingle = MakeTable(true);   // a single-byte character
constexpr std::array<Encoded, 256> kEscape = MakeTable(false);  // always the escape

}  // namespace form_detail

inline std::string FormUrlEncode(std::string_view text) {
  using namespace form_detail;
  // Every byte becomes at most three; four spare bytes take the padding of the last store.
  std::string out(text.size() * 3 + 4, '\0');
  char* w = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x7F) {
      std::memcpy(w, kSingle[b].bytes, 4);
      w += kSingle[b].length;
      ++i;
    } else {
      // Lead byte of a double-byte character (0x7F included): its trail byte is escaped too,
      // even when it has the value of a letter or digit.
      std::memcpy(w, kEscape[b].bytes, 4);
      w += 3;
      if (i + 1 < n) {
        std::memcpy(w, kEscape[s[i + 1]].bytes, 4);
        w += 3;
      }
      i += 2;
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}


namespace unescape_detail {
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

inline int HexDigit(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// The leading hex digits of a short group. A group that does not start with a digit leaves
// `last` as it is: the number then used is the last one read in the same call.
inline uint32_t ReadHex(std::string_view group, uint32_t& last) {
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
inline char16_t UnitOfGroup(std::string_view group, uint32_t& last) {
  const std::string_view low = group.size() > 2 ? group.substr(group.size() - 2) : group;
  const std::string_view high = group.substr(0, 2);
  const uint32_t lowByte = ReadHex(low, last) & 0xFF;
  const uint32_t highByte = ReadHex(high, last) & 0xFF;
  return static_cast<char16_t>(highByte << 8 | lowByte);
}

}  // namespace unescape_detail

inline std::string Unescape(std::string_view text) {
  using namespace unescape_detail;
  // The result is never longer than the text: an escape of six or three bytes gives at most two
  // or one, every other byte one.
  std::string out(text.size(), '\0');
  char* w = out.data();
  uint32_t last = 0;
  const uint16_t* codes = WideUnitLocalCodes();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] != '%') {
      // Copy the run up to the next escape at once.
      const void* next = std::memchr(text.data() + i, '%', n - i);
      const size_t j = next ? static_cast<size_t>(static_cast<const char*>(next) - text.data()) : n;
      std::memcpy(w, text.data() + i, j - i);
      w += j - i;
      i = j;
      continue;
    }
    if (i + 1 < n && text[i + 1] == 'u') {
      // One group is one unit: the same as Utf16HexToText of it, without its buffers. Four
      // digits, the usual case, read directly.
      char16_t unit;
      int d0, d1, d2, d3;
      if (i + 6 <= n && (d0 = HexDigit(text[i + 2])) >= 0 && (d1 = HexDigit(text[i + 3])) >= 0 &&
          (d2 = HexDigit(text[i + 4])) >= 0 && (d3 = HexDigit(text[i + 5])) >= 0) {
        unit = static_cast<char16_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
      } else {
        uint32_t unitLast = 0;
        unit = UnitOfGroup(text.substr(i + 2, 4), unitLast);
      }
      if (const uint16_t code = codes[unit]; code == 0) {
        if (unit != 0) *w++ = '?';  // a character GBK lacks; the zero unit gives nothing
      } else if (code < 0x100) {
        *w++ = static_cast<char>(code);
      } else {
        *w++ = static_cast<char>(code >> 8);
        *w++ = static_cast<char>(code & 0xFF);
      }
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


namespace utf8_detail {
// Writes the local form of one character below U+10000 that is no surrogate.
inline char* PutCode(char* w, uint16_t code) {
  if (code == 0) {
    *w++ = '?';
  } else if (code < 0x100) {
    *w++ = static_cast<char>(code);
  } else {
    *w++ = static_cast<char>(code >> 8);
    *w++ = static_cast<char>(code & 0xFF);
  }
  return w;
}

}  // namespace utf8_detail

// UTF-8 straight to local text, decoding strictly: each invalid byte gives one U+FFFD, a
// truncated but valid prefix gives one U+FFFD for the whole prefix; U+FFFD and every character
// GBK lacks then become "?".
inline std::string Utf8ToLocalBytes(std::string_view in) {
  using namespace utf8_detail;
  const uint16_t* gbk = WideUnitLocalCodes();
  // A character never takes more local bytes than UTF-8 bytes.
  std::string out(in.size(), '\0');
  char* w = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      *w++ = static_cast<char>(b);
      ++i;
      // The rest of an ASCII run goes through eight bytes at a time.
      while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ULL) break;
        std::memcpy(w, &word, 8);
        w += 8;
        i += 8;
      }
      continue;
    }
    // Well-formed two- and three-byte characters, the bulk of Chinese text, take a short path.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      w = PutCode(w, gbk[(b & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu)]);
      i += 2;
      continue;
    }
    if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      const uint32_t cp = (b & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        w = PutCode(w, gbk[cp]);
        i += 3;
        continue;
      }
    }
    int len = 0;
    uint32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      *w++ = '?';
      ++i;
      continue;
    }
    size_t j = 1;
    bool bad = false;
    for (; j < static_cast<size_t>(len); ++j) {
      if (i + j >= n) break;
      const unsigned char c = s[i + j];
      const unsigned char minc = j == 1 ? lo : 0x80;
      const unsigned char maxc = j == 1 ? hi : 0xBF;
      if (c < minc || c > maxc) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (bad || j < static_cast<size_t>(len)) {
      // The valid prefix read so far becomes one replacement character.
      *w++ = '?';
      i += j;
      continue;
    }
    // Beyond U+FFFF GBK has nothing: the pair of units is one "?".
    w = cp >= 0x10000 ? (*w = '?', w + 1) : PutCode(w, gbk[cp]);
    i += static_cast<size_t>(len);
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}


inline std::string Utf8ToLocal(std::string_view utf8) {
  const size_t zero = utf8.find('\0');
  if (zero != std::string_view::npos) utf8 = utf8.substr(0, zero);
  return Utf8ToLocalBytes(utf8);
}

}  // namespace rovanta::reference
