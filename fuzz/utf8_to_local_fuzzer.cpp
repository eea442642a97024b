// Utf8ToLocal reads the rating post's reply; WideToLocal and LocalToUtf8 ride along.
#include <cstdint>

#include "fuzz_support.h"
#include "text/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  const std::string local = rovanta::Utf8ToLocal(in);
  FUZZ_CHECK(local.find('\0') == std::string::npos);
  // Each UTF-16 unit gives at most two bytes, and a UTF-8 byte gives at most one unit.
  FUZZ_CHECK(local.size() <= 2 * in.size());
  // What came out is GBK text: through UTF-8 and back it stays the same.
  FUZZ_CHECK(rovanta::Utf8ToLocal(rovanta::LocalToUtf8(local)) == local);
  // The same bytes taken as UTF-16LE units.
  const std::string wide = rovanta::WideToLocal(in.substr(0, in.size() & ~size_t{1}));
  FUZZ_CHECK(wide.find('\0') == std::string::npos);
  FUZZ_CHECK(wide.size() <= in.size());
  // Local text to UTF-16 and back, as the widget edge does.
  const std::u16string u16 = rovanta::LocalToUtf16(local);
  FUZZ_CHECK(rovanta::Utf16ToLocal(u16) == local);
  return 0;
}
