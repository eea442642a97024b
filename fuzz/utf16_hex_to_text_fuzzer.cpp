#include <cstdint>

#include "fuzz_support.h"
#include "text/unescape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  const std::string out = rovanta::Utf16HexToText(in);
  // One code unit per group of up to four digits, at most two GBK bytes per unit, never a zero byte.
  FUZZ_CHECK(out.size() <= 2 * ((in.size() + 3) / 4));
  FUZZ_CHECK(out.find('\0') == std::string::npos);
  return 0;
}
