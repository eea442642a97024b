#include "text/form_url_encode.h"

#include <array>

namespace rovanta {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

constexpr std::array<bool, 256> MakeUnreserved() {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  t['.'] = t['-'] = t['_'] = true;
  return t;
}
constexpr std::array<bool, 256> kUnreserved = MakeUnreserved();

inline char* PutEscape(char* out, unsigned char b) {
  out[0] = '%';
  out[1] = kHex[b >> 4];
  out[2] = kHex[b & 0x0F];
  return out + 3;
}

}  // namespace

std::string FormUrlEncode(std::string_view text) {
  // Every byte becomes at most three, so one allocation is enough.
  std::string out(text.size() * 3, '\0');
  char* w = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x7F) {
      if (kUnreserved[b]) {
        *w++ = static_cast<char>(b);
      } else {
        w = PutEscape(w, b);
      }
      ++i;
    } else {
      // Lead byte of a double-byte character (0x7F included): its trail byte is escaped too,
      // even when it has the value of a letter or digit.
      w = PutEscape(w, b);
      if (i + 1 < n) w = PutEscape(w, s[i + 1]);
      i += 2;
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace rovanta
