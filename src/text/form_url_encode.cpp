#include "text/form_url_encode.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/ascii.h"
#include "text/vector_paths.h"

namespace rovanta {

namespace {

// Per byte: what it becomes (padded to four bytes, so that it can be stored in one move)
// and how many of those bytes count.
struct Encoded {
  char bytes[4];
  size_t length;
};

constexpr bool IsUnreserved(char c) { return IsAsciiDigit(c) || IsAsciiAlpha(c) || c == '.' || c == '-' || c == '_'; }

constexpr std::array<Encoded, 256> MakeTable(bool keepUnreserved) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::array<Encoded, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (keepUnreserved && IsUnreserved(static_cast<char>(b))) {
      t[b] = Encoded{{static_cast<char>(b), 0, 0, 0}, 1};
    } else {
      t[b] = Encoded{{'%', kHex[b >> 4], kHex[b & 0x0F], 0}, 3};
    }
  }
  return t;
}

constexpr std::array<Encoded, 256> kSingle = MakeTable(true);   // a single-byte character
constexpr std::array<Encoded, 256> kEscape = MakeTable(false);  // always the escape

// Byte by byte from `i`; `trail` says that s[i] is the trail byte of a double-byte character.
char* EncodeBytes(const unsigned char* s, size_t i, size_t n, bool trail, char* w) {
  if (trail && i < n) {
    std::memcpy(w, kEscape[s[i]].bytes, 4);
    w += 3;
    ++i;
  }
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
  return w;
}

#if ROVANTA_TEXT_SSSE3

// The trail bytes among sixteen whose "0x7F or above" bits are `high`, the first byte being no
// trail: a run of high bytes pairs up from its start, so only the byte after a run of odd length
// is a trail outside the run. Bit 16 says that the byte after the sixteen is one.
inline uint32_t TrailsAfterRuns(uint32_t high) {
  const uint32_t starts = high & ~(high << 1);
  // Adding a run's start bit carries through the run to the byte after it.
  const uint32_t fromEven = (high + (starts & 0x5555u)) & 0xAAAAu;
  const uint32_t fromOdd = (high + (starts & 0xAAAAu)) & 0x15555u;
  return (fromEven | fromOdd) & ~high;
}

// Shuffles that write four bytes from a source of [byte 0-3, high hex digit 0-3, low hex digit
// 0-3, '%']: an escape for each set bit of the index, the byte itself for a clear one.
struct Spread {
  alignas(16) std::array<std::array<uint8_t, 16>, 16> control;
  std::array<uint8_t, 16> length;
};

constexpr Spread MakeSpread() {
  Spread s{};
  for (unsigned m = 0; m < 16; ++m) {
    unsigned pos = 0;
    for (unsigned k = 0; k < 4; ++k) {
      if ((m >> k) & 1) {
        s.control[m][pos++] = 12;
        s.control[m][pos++] = static_cast<uint8_t>(4 + k);
        s.control[m][pos++] = static_cast<uint8_t>(8 + k);
      } else {
        s.control[m][pos++] = static_cast<uint8_t>(k);
      }
    }
    for (; pos < 16; ++pos) s.control[m][pos] = 0x80;
    s.length[m] = static_cast<uint8_t>(4 + 2 * __builtin_popcount(m));
  }
  return s;
}
alignas(16) constexpr Spread kSpread = MakeSpread();

__attribute__((target("ssse3"))) inline char* PutFour(char* w, __m128i source, unsigned escapes) {
  const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.control[escapes].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(source, control));
  return w + kSpread.length[escapes];
}

// Sixteen bytes a step: which to escape comes from vector compares, the escapes from a
// shuffle per four bytes. Gives the position reached; `trail` says whether it is a trail byte.
__attribute__((target("ssse3"))) size_t EncodeBlocks(const unsigned char* s, size_t n, char*& out, bool& trail) {
  const __m128i hexDigits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i percent = _mm_set1_epi8('%');
  // Unreserved bytes by their two hex digits: a byte is kept when the two look-ups share a bit.
  // Bit 0: "-." (row 2), bit 1: digits (row 3), bit 2: letters of rows 4 and 6, bit 3: row 5 (up to
  // 'Z', and '_'), bit 4: row 7 (up to 'z').
  const __m128i keepByHigh = _mm_setr_epi8(0, 0, 1, 2, 4, 8, 4, 16, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i keepByLow = _mm_setr_epi8(2 | 8 | 16, 2 | 4 | 8 | 16, 2 | 4 | 8 | 16, 2 | 4 | 8 | 16, 2 | 4 | 8 | 16,
                                          2 | 4 | 8 | 16, 2 | 4 | 8 | 16, 2 | 4 | 8 | 16, 2 | 4 | 8 | 16,
                                          2 | 4 | 8 | 16, 4 | 8 | 16, 4, 4, 1 | 4, 1 | 4, 4 | 8);
  char* w = out;
  unsigned carry = trail ? 1u : 0u;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Adding one with saturation sets the top bit exactly for 0x7F and above.
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(x, _mm_set1_epi8(1))));
    const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
    const __m128i lowNibble = _mm_and_si128(x, nibble);
    const __m128i kept = _mm_and_si128(_mm_shuffle_epi8(keepByLow, lowNibble), _mm_shuffle_epi8(keepByHigh, highNibble));
    const unsigned reserved = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(kept, _mm_setzero_si128())));
    // Both cases of the byte before are worked out, so that a step waits for the one before
    // only through a select. When the first byte is a trail, a run of high bytes at the start
    // pairs up from its second byte: the end of that run alone changes its mark.
    const uint32_t fresh = TrailsAfterRuns(high);
    const uint32_t afterTrail = (fresh ^ (~high & (high + 1))) | 1u;
    const uint32_t trails = carry != 0 ? afterTrail : fresh;
    carry = trails >> 16;
    const unsigned escapes = (high | trails | reserved) & 0xFFFF;
    if (escapes == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
      w += 16;
      continue;
    }
    const __m128i hi = _mm_shuffle_epi8(hexDigits, highNibble);
    const __m128i lo = _mm_shuffle_epi8(hexDigits, lowNibble);
    const __m128i a = _mm_unpacklo_epi32(x, hi);        // bytes 0-3, high digits 0-3, bytes 4-7, ...
    const __m128i b = _mm_unpacklo_epi32(lo, percent);  // low digits 0-3, '%' x 4, low digits 4-7, ...
    const __m128i c = _mm_unpackhi_epi32(x, hi);
    const __m128i d = _mm_unpackhi_epi32(lo, percent);
    w = PutFour(w, _mm_unpacklo_epi64(a, b), escapes & 0xF);
    w = PutFour(w, _mm_unpackhi_epi64(a, b), (escapes >> 4) & 0xF);
    w = PutFour(w, _mm_unpacklo_epi64(c, d), (escapes >> 8) & 0xF);
    w = PutFour(w, _mm_unpackhi_epi64(c, d), escapes >> 12);
  }
  out = w;
  trail = carry != 0;
  return i;
}

#endif

}  // namespace

std::string FormUrlEncode(std::string_view text) {
  // Every byte becomes at most three; the spare bytes take the rest of the last store.
  std::string out(text.size() * 3 + 16, '\0');
  char* w = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  bool trail = false;
#if ROVANTA_TEXT_SSSE3
  if (text_detail::HasSsse3()) i = EncodeBlocks(s, text.size(), w, trail);
#endif
  w = EncodeBytes(s, i, text.size(), trail, w);
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace rovanta
