// Unescape reads the escaped buyer names and status texts of the sold-items page.
#include <cstdint>

#include "fuzz_support.h"
#include "text/unescape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  const std::string out = rovanta::Unescape(in);
  // Every escape is at least as long as what it gives (a "%u" group: one unit, at most two bytes).
  FUZZ_CHECK(out.size() <= in.size());
  if (in.find('%') == std::string_view::npos) FUZZ_CHECK(out == in);
  return 0;
}
