#include <cstdint>

#include "cookies/domain_of_url.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = rovanta::fuzz::AsView(data, size);
  const std::string out = rovanta::DomainOfUrl(in);
  // The host stands between "//" and the next "/", and the port is cut at the first ":".
  FUZZ_CHECK(out.find('/') == std::string::npos);
  FUZZ_CHECK(out.find(':') == std::string::npos);
  FUZZ_CHECK(out.size() <= in.size());
  // A domain is its own domain: lower-casing and cutting again changes nothing.
  FUZZ_CHECK(rovanta::DomainOfUrl(out) == out);
  return 0;
}
