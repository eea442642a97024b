// The page-pattern helper with each of the program's patterns on arbitrary pages, and with
// patterns of the same shape built from the input; on inputs small enough for plain Boost.Regex
// to finish, the helper's matches are Boost's.
#include <boost/regex.hpp>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/boost_reference.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/system_texts.h"

namespace {

using rovanta::test::BoostAllMatches;
using rovanta::test::Captures;

// A pattern of the program's shape: literal bytes, escaped marks, single "." and lazy gaps.
std::string BuildPattern(std::string_view shape) {
  static const char* const kTokens[] = {"a", "b", ".", ".*?", "(.*?)", "\\.", "\\\"", "\\\\"};
  std::string p;
  for (size_t i = 0; i < shape.size() && i < 16; ++i) p += kTokens[static_cast<unsigned char>(shape[i]) % 8];
  return p;
}

// A pattern compiled both ways.
struct Compiled {
  explicit Compiled(const std::string& pattern)
      : helper(pattern), boost(pattern, boost::regex::perl | boost::regex::mod_s) {}
  rovanta::PagePattern helper;
  boost::regex boost;
};

// Boost is asked only on texts up to `boostLimit` bytes: its backtracking grows with the
// length to the power of the number of gaps.
void Check(const Compiled& c, std::string_view text, size_t boostLimit) {
  const rovanta::PagePattern& helper = c.helper;
  FUZZ_CHECK(helper.IsValid());
  const std::vector<rovanta::PatternMatch> all = helper.All(text);
  FUZZ_CHECK(helper.Count(text) == all.size());
  const auto first = helper.First(text);
  FUZZ_CHECK(first.has_value() == !all.empty());
  if (first) FUZZ_CHECK(first->captures == all.front().captures);
  if (text.size() > boostLimit) return;
  const auto expected = BoostAllMatches(c.boost, text);
  if (!expected) return;
  FUZZ_CHECK(all.size() == expected->size());
  for (size_t i = 0; i < all.size(); ++i) FUZZ_CHECK(all[i].captures == (*expected)[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text = rovanta::fuzz::AsView(data + 1, size - 1);
  // The program's patterns, compiled once.
  static const Compiled program[] = {
      Compiled(rovanta::Local(rovanta::patterns::kProfile)),
      Compiled(std::string(rovanta::patterns::kOrder)),
      Compiled(std::string(rovanta::patterns::kCurrentPage)),
      Compiled(std::string(rovanta::patterns::kDealTime)),
      Compiled(std::string(rovanta::patterns::kRatingHeader)),
      Compiled(std::string(rovanta::patterns::kRatingItem)),
  };
  const size_t which = data[0] % 7;
  if (which < std::size(program)) {
    Check(program[which], text, 1024);
  } else {
    const auto parts = rovanta::fuzz::Split(text, 2);
    Check(Compiled(BuildPattern(parts[0])), parts[1], 256);
  }
  return 0;
}
