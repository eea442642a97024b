#include "text/form_url_encode.h"

#include <array>
#include <cstring>

namespace rovanta {

namespace {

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

}  // namespace

std::string FormUrlEncode(std::string_view text) {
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

}  // namespace rovanta
