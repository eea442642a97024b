#include "text/charset.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "text/vector_paths.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ROVANTA_LITTLE_ENDIAN 1
#else
#define ROVANTA_LITTLE_ENDIAN 0
#endif

namespace rovanta {

namespace {

bool IsSurrogatePair(const char* p, size_t left) {
  if (left < 4) return false;
  const auto unit = [p](size_t i) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[i]) | (static_cast<unsigned char>(p[i + 1]) << 8));
  };
  return unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF;
}

bool IsGbkPair(const char* p, size_t left) {
  if (left < 2) return false;
  const auto lead = static_cast<unsigned char>(p[0]);
  const auto trail = static_cast<unsigned char>(p[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one character held in `in` into `out`; the bytes written, 0 when it has none.
  size_t One(const char* in, size_t size, char (&out)[8]) {
    if (!Ok()) return 0;
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t srcLeft = size;
    size_t dstLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return 0;
    return sizeof out - dstLeft;
  }

  // Converts `count` two-byte characters held one after another in `in` to one UTF-16 unit each,
  // in as few calls as iconv allows: units[i] is the i-th character's unit, 0 for one that has
  // none. false when the output does not keep one unit per character read (the caller then
  // converts each alone).
  bool PairsToUnits(const char* in, size_t count, uint16_t* units) {
    if (!Ok()) return false;
    char* src = const_cast<char*>(in);
    size_t srcLeft = count * 2;
    size_t done = 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
      char out[512];
      char* dst = out;
      size_t dstLeft = sizeof out;
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      const auto read = static_cast<size_t>(src - in);
      const auto written = static_cast<size_t>(dst - out);
      if (read % 2 != 0 || written != (read / 2 - done) * 2) return false;
      for (const char* p = out; p < dst; p += 2) {
        units[done++] = static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
      }
      if (r != static_cast<size_t>(-1)) break;
      if (errno != EILSEQ || srcLeft < 2) return false;
      units[done++] = 0;
      src += 2;
      srcLeft -= 2;
    }
    return done == count;
  }

  // Converts `in`; at an unconvertible unit of `unitBytes` it writes `replacement` and skips it.
  std::string Run(std::string_view in, size_t unitBytes, std::string_view replacement) {
    std::string out;
    if (!Ok()) return out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
      if (out.size() - used < 16) out.resize(out.size() * 2);
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: replace one unit and go on.
      size_t skip = std::min(unitBytes, srcLeft);
      if (unitBytes == 2 && IsSurrogatePair(src, srcLeft)) skip = 4;  // one character, one "?"
      // A GBK character iconv rejects (the user-defined areas) is one character: its trail byte
      // must not start the next one.
      if (unitBytes == 1 && IsGbkPair(src, srcLeft)) skip = 2;

      src += skip;
      srcLeft -= skip;
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      if (!replacement.empty()) std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& GbkToUtf16() {
  thread_local Converter c("UTF-16LE", "GBK");
  return c;
}

// The code-page-936 form of every UTF-16 unit, taken from iconv's GBK table once, so that a
// conversion is one look-up per character: the byte for 0x01..0x80, lead << 8 | trail for a
// double-byte character, 0 where GBK has no character (surrogates included). The table is read
// by decoding GBK's ~24 000 codes, a row of them per call, rather than encoding each of the
// 65 535 units alone: iconv's GBK is one-to-one both ways, and encoding unit by unit (failing
// on the ~40 000 GBK lacks) costs several milliseconds, paid before the first window can show
// its texts.
class GbkOfUnit {
 public:
  GbkOfUnit() : codes_(0x10000, 0), stored_(0x10000, 0) {
    Converter decode("UTF-16LE", "GBK");
    const auto put = [this](uint16_t u, uint16_t code) {
      if (u != 0 && (u < 0xD800 || u > 0xDFFF)) codes_[u] = code;
    };
    const auto take = [&](const char* in, size_t size, uint16_t code) {
      char unit[8];
      if (decode.One(in, size, unit) != 2) return;
      put(static_cast<uint16_t>(static_cast<unsigned char>(unit[0]) | static_cast<unsigned char>(unit[1]) << 8), code);
    };
    for (uint32_t b = 1; b < 0x100; ++b) {
      const char in[1] = {static_cast<char>(b)};
      take(in, 1, static_cast<uint16_t>(b));
    }
    // One row of double-byte codes (one lead byte, its 190 trail bytes) per conversion.
    constexpr size_t kRow = 190;
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
      char row[kRow * 2];
      uint16_t code[kRow];
      size_t n = 0;
      for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        row[2 * n] = static_cast<char>(lead);
        row[2 * n + 1] = static_cast<char>(trail);
        code[n++] = static_cast<uint16_t>(lead << 8 | trail);
      }
      uint16_t units[kRow];
      if (decode.PairsToUnits(row, n, units)) {
        for (size_t i = 0; i < n; ++i) put(units[i], code[i]);
      } else {
        for (size_t i = 0; i < n; ++i) take(row + 2 * i, 2, code[i]);
      }
    }
    for (uint32_t u = 1; u < 0x10000; ++u) stored_[u] = static_cast<uint16_t>(codes_[u] >> 8 | codes_[u] << 8);
  }
  uint16_t operator[](uint32_t unit) const { return codes_[unit]; }
  const uint16_t* data() const { return codes_.data(); }
  // The same codes with their bytes in text order when stored little-endian: a double-byte
  // character's lead byte, always 0x81 or above, is then the low byte.
  const uint16_t* stored() const { return stored_.data(); }

 private:
  std::vector<uint16_t> codes_;
  std::vector<uint16_t> stored_;
};

const GbkOfUnit& GbkTable() {
  static const GbkOfUnit table;
  return table;
}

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

void AppendUnit(std::string& out, uint16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// Copies the ASCII bytes at the start of `s` (at least one) to `w` and advances `w`; gives how
// many. The output of both callers has room for as many bytes as the input has left.
size_t CopyAscii(const unsigned char* s, size_t left, char*& w) {
  size_t i = 0;
#if defined(__SSE2__)
  while (i + 16 <= left) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(x));
    if (high != 0) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(high));
      w += k;
      return i + k;
    }
    w += 16;
    i += 16;
  }
#endif
  while (i < left && s[i] < 0x80) *w++ = static_cast<char>(s[i++]);
  return i;
}

#if ROVANTA_TEXT_SSSE3 && ROVANTA_LITTLE_ENDIAN
// Five three-byte characters per sixteen bytes, while the bytes have that layout and each is a
// double-byte GBK character: their code points come from two shuffles, their codes from
// `stored` (GbkOfUnit::stored). Gives the position reached.
__attribute__((target("ssse3"))) size_t ThreeByteRuns(const unsigned char* s, size_t i, size_t n, char*& out,
                                                      const uint16_t* stored) {
  const __m128i shape = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
  const __m128i want = _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128,
                                     -128, 0);
  // Per 16-bit lane: the lead byte; the second byte high and the third low.
  const __m128i leads = _mm_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1);
  const __m128i rest = _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 14, 13, -1, -1, -1, -1, -1, -1);
  char* w = out;
  while (i + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, shape), want)) != 0xFFFF) break;
    const __m128i lead = _mm_shuffle_epi8(x, leads);
    const __m128i tail = _mm_shuffle_epi8(x, rest);
    const __m128i cp = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x0F)), 12),
                                    _mm_or_si128(_mm_srli_epi16(_mm_and_si128(tail, _mm_set1_epi16(0x3F00)), 2),
                                                 _mm_and_si128(tail, _mm_set1_epi16(0x3F))));
    // Overlong forms (below U+0800) decode to no character: they look up a surrogate instead.
    const __m128i small = _mm_cmpeq_epi16(_mm_and_si128(cp, _mm_set1_epi16(static_cast<short>(0xF800))), _mm_setzero_si128());
    const __m128i units = _mm_or_si128(cp, _mm_and_si128(small, _mm_set1_epi16(static_cast<short>(0xD800))));
    const auto q = static_cast<uint64_t>(_mm_cvtsi128_si64(units));
    const uint64_t four = uint64_t{stored[q & 0xFFFF]} | uint64_t{stored[(q >> 16) & 0xFFFF]} << 16 |
                          uint64_t{stored[(q >> 32) & 0xFFFF]} << 32 | uint64_t{stored[q >> 48]} << 48;
    const uint16_t fifth = stored[_mm_extract_epi16(units, 4)];
    // A lead byte has its top bit set; a single byte, a surrogate or a character GBK lacks not.
    if ((four & 0x0080008000800080ULL) != 0x0080008000800080ULL || (fifth & 0x80) == 0) break;
    std::memcpy(w, &four, 8);
    std::memcpy(w + 8, &fifth, 2);
    w += 10;
    i += 15;
  }
  out = w;
  return i;
}
#endif

#if ROVANTA_LITTLE_ENDIAN
// Two three-byte characters per step, read as one eight-byte word, while both are double-byte
// GBK characters. Gives the position reached.
size_t ThreeBytePairs(const unsigned char* s, size_t i, size_t n, char*& w, const uint16_t* gbk) {
  while (i + 8 <= n) {
    uint64_t v;
    std::memcpy(&v, s + i, 8);
    if ((v & 0xC0C0F0C0C0F0ULL) != 0x8080E08080E0ULL) break;
    const uint32_t c1 = static_cast<uint32_t>((v & 0x0F) << 12 | ((v >> 8) & 0x3F) << 6 | ((v >> 16) & 0x3F));
    const uint32_t c2 =
        static_cast<uint32_t>(((v >> 24) & 0x0F) << 12 | ((v >> 32) & 0x3F) << 6 | ((v >> 40) & 0x3F));
    // Neither overlong nor an encoded surrogate.
    if (c1 < 0x800 || c2 < 0x800 || c1 - 0xD800 < 0x800 || c2 - 0xD800 < 0x800) break;
    const uint32_t g1 = gbk[c1], g2 = gbk[c2];
    if (g1 < 0x100 || g2 < 0x100) break;
    const uint32_t pair = g1 >> 8 | (g1 & 0xFF) << 8 | (g2 >> 8) << 16 | (g2 & 0xFF) << 24;
    std::memcpy(w, &pair, 4);
    w += 4;
    i += 6;
  }
  return i;
}

// What the fast path reads, looked up once per text rather than once per run.
struct FastPath {
  const uint16_t* gbk;     // GbkOfUnit::data
  const uint16_t* stored;  // GbkOfUnit::stored
  bool ssse3;
};

FastPath ChooseFastPath() {
#if ROVANTA_TEXT_SSSE3
  const bool ssse3 = text_detail::HasSsse3();
#else
  const bool ssse3 = false;
#endif
  return {GbkTable().data(), GbkTable().stored(), ssse3};
}

// The fast path, for the bulk of Chinese text: runs of three-byte characters that GBK holds as
// two bytes, several per step: five where the processor has SSSE3 and the layout of sixteen bytes
// shows them, else two (without the shuffles, five at once measured no faster than two). It stops
// before anything else and gives the position reached; the character there, and the last
// few bytes of the input, are left to the one-character path.
size_t FastThreeByteRuns(const unsigned char* s, size_t i, size_t n, char*& w, FastPath t) {
#if ROVANTA_TEXT_SSSE3
  if (t.ssse3) i = ThreeByteRuns(s, i, n, w, t.stored);
#endif
  return ThreeBytePairs(s, i, n, w, t.gbk);
}
#endif

// The full rules, for four-byte characters and every malformed sequence: each invalid byte is
// one U+FFFD and a truncated but valid prefix is one U+FFFD for the whole prefix; U+FFFD and every character GBK lacks then become
// "?". Gives the position after what it read.
size_t PutCheckedCharacter(const unsigned char* s, size_t i, size_t n, char*& w, const uint16_t* gbk) {
  const unsigned char lead = s[i];
  int len = 0;
  uint32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    *w++ = '?';
    return i + 1;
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
    return i + j;
  }
  // Beyond U+FFFF GBK has nothing: the pair of units is one "?".
  w = cp >= 0x10000 ? (*w = '?', w + 1) : PutCode(w, gbk[cp]);
  return i + static_cast<size_t>(len);
}

// The one-character path for what the fast path leaves, and for every character on a big-endian
// machine: a short way for well-formed two- and three-byte characters, the full rules only for
// the rest. Writes one character's local form (or one "?") and gives the position after it.
size_t PutOneCharacter(const unsigned char* s, size_t i, size_t n, char*& w, const uint16_t* gbk) {
  const unsigned char lead = s[i];
  if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
    w = PutCode(w, gbk[(lead & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu)]);
    return i + 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
    const uint32_t cp = (lead & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      w = PutCode(w, gbk[cp]);
      return i + 3;
    }
  }
  return PutCheckedCharacter(s, i, n, w, gbk);
}

// UTF-8 straight to local text: ASCII copied in blocks, runs of Chinese characters by the fast
// path, everything else one character at a time.
std::string Utf8ToLocalBytes(std::string_view in) {
  // A plain pointer: stores through char* could otherwise make every look-up reload the table.
  const uint16_t* gbk = GbkTable().data();
#if ROVANTA_LITTLE_ENDIAN
  const FastPath fast = ChooseFastPath();
#endif
  // A character never takes more local bytes than UTF-8 bytes.
  std::string out(in.size(), '\0');
  char* w = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      i += CopyAscii(s + i, n - i, w);
      continue;
    }
#if ROVANTA_LITTLE_ENDIAN
    i = FastThreeByteRuns(s, i, n, w, fast);
    if (i >= n || s[i] < 0x80) continue;
#endif
    i = PutOneCharacter(s, i, n, w, gbk);
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace

std::string WideToLocal(std::string_view utf16leBytes) {
  const GbkOfUnit& gbk = GbkTable();
  const auto* s = reinterpret_cast<const unsigned char*>(utf16leBytes.data());
  const size_t units = utf16leBytes.size() / 2;
  const auto unit = [s](size_t i) { return static_cast<uint32_t>(s[2 * i] | (s[2 * i + 1] << 8)); };
  std::string out(units * 2, '\0');
  char* w = out.data();
  for (size_t i = 0; i < units; ++i) {
    const uint32_t u = unit(i);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate pair is one character GBK lacks; a lone surrogate is another.
      if (u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) ++i;
      *w++ = '?';
      continue;
    }
    w = PutCode(w, gbk[u]);
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

const uint16_t* WideUnitLocalCodes() { return GbkTable().data(); }

std::string Utf8ToLocal(std::string_view utf8) {
  const size_t zero = utf8.find('\0');
  if (zero != std::string_view::npos) utf8 = utf8.substr(0, zero);
  return Utf8ToLocalBytes(utf8);
}

std::string LocalToUtf8(std::string_view local) {
  const std::u16string wide = LocalToUtf16(local);
  std::string out;
  out.reserve(wide.size() * 3);
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t cp = wide[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string LocalToUtf16(std::string_view local) {
  // A GBK lead byte that cannot start a character is skipped as one byte; "\xFD\xFF" is U+FFFD.
  const std::string bytes = GbkToUtf16().Run(local, 1, std::string_view("\xFD\xFF", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string Utf16ToLocal(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t u : utf16) AppendUnit(bytes, u);
  return WideToLocal(bytes);
}

}  // namespace rovanta
