#include "text/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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

Converter& Utf16ToGbk() {
  thread_local Converter c("GBK", "UTF-16LE");
  return c;
}
Converter& GbkToUtf16() {
  thread_local Converter c("UTF-16LE", "GBK");
  return c;
}

// The code-page-936 form of every UTF-16 unit, taken from iconv's GBK table once, so that a
// conversion is one look-up per character: the byte for 0x01..0x80, lead << 8 | trail for a
// double-byte character, 0 where GBK has no character (surrogates included).
class GbkOfUnit {
 public:
  GbkOfUnit() : codes_(0x10000, 0) {
    Converter& c = Utf16ToGbk();
    for (uint32_t u = 1; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      const std::string out = c.Run(std::string_view(in, 2), 2, std::string_view());
      if (out.size() == 1) {
        codes_[u] = static_cast<unsigned char>(out[0]);
      } else if (out.size() == 2) {
        codes_[u] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
      }
    }
  }
  uint16_t operator[](uint32_t unit) const { return codes_[unit]; }
  const uint16_t* data() const { return codes_.data(); }

 private:
  std::vector<uint16_t> codes_;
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

// UTF-8 straight to local text, decoding as the system conversion does with flags 0: each
// invalid byte gives one U+FFFD, a truncated but valid prefix gives one U+FFFD for the whole
// prefix; U+FFFD and every character GBK lacks then become "?".
std::string Utf8ToLocalBytes(std::string_view in) {
  const GbkOfUnit& gbk = GbkTable();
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
