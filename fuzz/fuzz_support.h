#pragma once
// Shared bits of the fuzz targets: a check that stops the run with a message, and a splitter
// that turns one input into several arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

namespace rovanta::fuzz {

inline std::string_view AsView(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Up to `n` pieces of `input`, separated by the byte 0xFF 0x00 pair (rare in real texts, easy for
// the fuzzer to learn); missing pieces are empty.
inline std::vector<std::string_view> Split(std::string_view input, size_t n) {
  static constexpr std::string_view kSep("\xFF\x00", 2);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    const size_t at = input.find(kSep);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kSep.size());
  }
  parts.push_back(input);
  parts.resize(n);
  return parts;
}

}  // namespace rovanta::fuzz
