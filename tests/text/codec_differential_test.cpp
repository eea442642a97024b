// The codecs against their earlier byte-at-a-time form (support/codec_reference.h): the fuzz
// corpora, mutations of them, and long inputs whose characters straddle every block boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/codec_reference.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/form_url_encode.h"
#include "text/unescape.h"

namespace rovanta {
namespace {

using Codec = std::function<std::string(std::string_view)>;

// Reads each file as raw bytes, since the corpora hold zero bytes and invalid sequences. A missing
// directory throws; an empty one gives an empty list, which the test rejects.
std::vector<std::string> Corpus(const std::string& name) {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(test::kDataDir) / "fuzz" / name;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// Bytes each codec treats specially, so that mutations reach its edge cases.
std::string Interesting(const std::string& name) {
  // The names here must match those in the Case table: a name without a branch of its own gets the
  // UTF-8 bytes of the last line.
  if (name == "unescape") return std::string("%%%uuU0aF9gZ\x80\xB0\xC6\xFF", 16);
  if (name == "form_url_encode") return std::string("aZ09.-_ %+&\x7F\x80\xB0\xFE\xFF" "A\r\n", 19);
  // The length is passed because the first byte is zero: without it the string would be empty, and
  // the callers' size() - 1 would wrap around. The bytes include an encoded surrogate (ED A0 80)
  // and the start of a code point above U+10FFFF (F4 90).
  return std::string("\x00\xC2\xA9\xE4\xBD\xA0\xED\xA0\x80\xF0\x9F\x98\x80\xF4\x90\xC0\x80\xFF" "ab", 20);
}

// Returns the corpus itself, the empty text, and 400 variants of each entry with one to six edits
// apiece. About three edits in four draw their byte from the special set, the rest from all 256
// values.
std::vector<std::string> Mutations(const std::vector<std::string>& corpus, const std::string& name) {
  // A fixed seed gives the same stream of random numbers on each run, so a failure can be met
  // again.
  std::mt19937 rng(1230);
  const std::string special = Interesting(name);
  std::vector<std::string> out = corpus;
  out.push_back("");
  for (const std::string& seed : corpus) {
    for (int k = 0; k < 400; ++k) {
      std::string s = seed;
      const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
      for (int e = 0; e < edits; ++e) {
        const char c = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                           ? static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng))
                           : special[std::uniform_int_distribution<size_t>(0, special.size() - 1)(rng)];
        // The position may equal the size: an insertion then appends, while overwriting and
        // erasing do nothing.
        const size_t at = s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size())(rng);
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
          case 0: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), c); break;
          case 1: if (at < s.size()) s[at] = c; break;
          case 2: if (at < s.size()) s.erase(at, 1); break;
          // Keeps only the first `at` bytes, which can cut a character or an escape in half; at 0
          // the text becomes empty and later edits can only grow it by inserting.
          default: s.resize(at); break;
        }
      }
      out.push_back(s);
    }
  }
  return out;
}

// Long texts built from the corpus and the special bytes, at every alignment: the block paths
// meet characters and escapes cut at each of their boundaries.
std::vector<std::string> LongInputs(const std::vector<std::string>& corpus, const std::string& name) {
  std::mt19937 rng(2026);
  const std::string special = Interesting(name);
  std::vector<std::string> out;
  for (int k = 0; k < 60; ++k) {
    // Zero to sixteen leading letters shift all that follows, so the same piece falls at different
    // offsets within a block.
    std::string s(static_cast<size_t>(k % 17), 'a');
    while (s.size() < 3000) {
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
        s += special[std::uniform_int_distribution<size_t>(0, special.size() - 1)(rng)];
      } else {
        // The corpus must not be empty, or size() - 1 wraps around; the test asserts this before
        // it calls here.
        s += corpus[std::uniform_int_distribution<size_t>(0, corpus.size() - 1)(rng)];
      }
    }
    out.push_back(s);
  }
  return out;
}

// Texts made of runs of whole pieces, the kinds each codec meets, one after another at every
// offset: the sixteen-byte steps start and end inside characters and escapes of each kind.
std::vector<std::string> RunsOfPieces(const std::string& name) {
  std::vector<std::string> pieces;
  if (name == "unescape") {
    // Whole escapes stand beside cut and malformed ones, and neighbours can join into new ones:
    // "%4" followed by "ab" reads as the escape "%4a" and a "b".
    pieces = {"%u4E70", "%u5BB6", "%u20AC", "%u0000", "%uD800", "%u00B7", "%uFFFF", "%u12", "%uZZZZ", "%u12G4",
              "%41", "%4", "% t", "%%", "%", "ab", "_2017 ", "\xC6\xC0"};
  } else if (name == "form_url_encode") {
    // The second piece has a trail byte equal to the letter A. The zero byte needs the count
    // constructor, because a "\0" literal would become an empty string.
    pieces = {"\xB1\xA6", "\xB0\x41", "\x7F", "\xFF", "\x80", "a", "Z9", " ", "-_.", "~", "%", "\r\n",
              std::string(1, '\0')};
  } else {
    // Among the three-byte pieces are an overlong form (E0 80 80), the smallest valid one (E0 A0
    // 80), a surrogate (ED A0 80) and U+E000 (EE 80 80); E8 AF is a character cut short.
    pieces = {"\xE8\xAF\x84", "\xEF\xBC\x8C", "\xE2\x82\xAC", "\xE0\x80\x80", "\xE0\xA0\x80", "\xED\xA0\x80",
              "\xEE\x80\x80", "\xC2\xB7", "\xF0\x9F\x98\x80", "\xE8\xAF", "\x80", "a", "\n", "<div>"};
  }
  std::mt19937 rng(77);
  std::vector<std::string> out;
  for (int k = 0; k < 160; ++k) {
    std::string s(static_cast<size_t>(k % 16), 'x');
    while (s.size() < 2000) {
      const std::string& piece = pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
      // Mostly one kind for a while, as texts are.
      const bool run = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
      // One draw in four repeats its piece up to twelve times: twelve of the six-byte "%u4E70"
      // make 72 bytes, more than four sixteen-byte steps in a row.
      const int times = run ? std::uniform_int_distribution<int>(1, 12)(rng) : 1;
      for (int r = 0; r < times; ++r) s += piece;
    }
    out.push_back(s);
  }
  return out;
}

// One codec in its two forms. The name also picks the special bytes and the pieces, and ends the
// test's name, so it may hold only letters, digits and underscores.
struct Case {
  const char* name;  // the fuzz corpus
  Codec now;
  Codec before;
};

class SameBytesAsBefore : public ::testing::TestWithParam<Case> {};

TEST_P(SameBytesAsBefore, OnTheCorpusItsMutationsAndLongInputs) {
  const Case& c = GetParam();
  const std::vector<std::string> corpus = Corpus(c.name);
  ASSERT_FALSE(corpus.empty());
  std::vector<std::string> inputs = Mutations(corpus, c.name);
  for (std::string& s : LongInputs(corpus, c.name)) inputs.push_back(std::move(s));
  for (std::string& s : RunsOfPieces(c.name)) inputs.push_back(std::move(s));
  int differing = 0;
  for (const std::string& in : inputs) {
    const std::string now = c.now(in), before = c.before(in);
    // The counter rises only on a mismatch, because && skips it otherwise. All mismatches are
    // counted, but only the first three are printed, each cut to 200 bytes.
    if (now != before && ++differing <= 3) {
      ADD_FAILURE() << c.name << " differs on an input of " << in.size() << " bytes: "
                    << ::testing::PrintToString(in.substr(0, 200));
    }
  }
  EXPECT_EQ(differing, 0);
}

// The last lambda names each instance after its codec, so one codec can be run alone with a test
// filter.
INSTANTIATE_TEST_SUITE_P(
    Codecs, SameBytesAsBefore,
    ::testing::Values(Case{"form_url_encode", [](std::string_view s) { return FormUrlEncode(s); },
                           [](std::string_view s) { return reference::FormUrlEncode(s); }},
                      Case{"unescape", [](std::string_view s) { return Unescape(s); },
                           [](std::string_view s) { return reference::Unescape(s); }},
                      Case{"utf8_to_local", [](std::string_view s) { return Utf8ToLocal(s); },
                           [](std::string_view s) { return reference::Utf8ToLocal(s); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rovanta
