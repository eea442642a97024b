#include <cstdint>

#include "fuzz_support.h"
#include "text/text_between.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = rovanta::fuzz::Split(rovanta::fuzz::AsView(data, size), 3);
  const std::string_view subject = parts[0], left = parts[1], right = parts[2];
  const std::string out = rovanta::TextBetween(subject, left, right);
  const size_t l = subject.find(left);
  if (l == std::string_view::npos) {
    FUZZ_CHECK(out.empty());
    return 0;
  }
  const size_t start = l + left.size();
  const size_t r = subject.find(right, start);
  if (r == std::string_view::npos) {
    FUZZ_CHECK(out.empty());
  } else {
    FUZZ_CHECK(out == subject.substr(start, r - start));
  }
  return 0;
}
