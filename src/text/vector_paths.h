#pragma once
// The codecs' vector fast paths: compiled on x86-64 with GCC or Clang (as functions with their own
// target attribute, so the rest of the program keeps the baseline instruction set) and taken only
// when the processor has SSSE3. Every codec keeps its byte-at-a-time path for other machines and
// for the last bytes of an input.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ROVANTA_TEXT_SSSE3 1
#else
#define ROVANTA_TEXT_SSSE3 0
#endif

namespace rovanta::text_detail {

#if ROVANTA_TEXT_SSSE3
inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace rovanta::text_detail
