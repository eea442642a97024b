#include <cstdint>

#include "fuzz_support.h"
#include "text/form_url_encode.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case digits are never written
}

bool Unreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
         c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  const std::string out = rovanta::FormUrlEncode(in);
  FUZZ_CHECK(out.size() <= 3 * in.size());
  // The output is unreserved bytes and "%XX" escapes; decoding it gives the input back, and a
  // byte of 0x7F or above always takes the byte after it into an escape.
  std::string decoded;
  bool pendingTrail = false;
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '%') {
      FUZZ_CHECK(i + 2 < out.size());
      const int hi = HexValue(out[i + 1]), lo = HexValue(out[i + 2]);
      FUZZ_CHECK(hi >= 0 && lo >= 0);
      const auto b = static_cast<unsigned char>(hi * 16 + lo);
      decoded.push_back(static_cast<char>(b));
      pendingTrail = !pendingTrail && b >= 0x7F;
      i += 3;
    } else {
      const auto b = static_cast<unsigned char>(out[i]);
      FUZZ_CHECK(Unreserved(b));
      FUZZ_CHECK(!pendingTrail);
      decoded.push_back(out[i]);
      ++i;
    }
  }
  FUZZ_CHECK(decoded == in);
  return 0;
}
