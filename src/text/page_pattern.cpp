#include "text/page_pattern.h"

#include <boost/regex.hpp>
#include <cstring>

namespace rovanta {

namespace {

// One literal stretch of a pattern; `wild[i]` marks a bare "." (any one byte) at position i.
struct Segment {
  std::string bytes;
  std::vector<bool> wild;
  // The longest run without wildcards, searched for with memmem.
  size_t anchorOffset = 0;
  size_t anchorLength = 0;

  void Finish() {
    size_t best = 0, bestAt = 0;
    for (size_t i = 0; i < bytes.size();) {
      if (wild[i]) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < bytes.size() && !wild[j]) ++j;
      if (j - i > best) {
        best = j - i;
        bestAt = i;
      }
      i = j;
    }
    anchorOffset = bestAt;
    anchorLength = best;
  }

  bool MatchesAt(std::string_view text, size_t pos) const {
    if (pos + bytes.size() > text.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (!wild[i] && text[pos + i] != bytes[i]) return false;
    }
    return true;
  }

  // Leftmost position >= from where the segment matches, or npos.
  size_t Find(std::string_view text, size_t from) const {
    if (from > text.size() || text.size() - from < bytes.size()) return std::string_view::npos;
    if (anchorLength == 0) return from;  // empty, or wildcards only
    const char* base = text.data();
    const char* anchor = bytes.data() + anchorOffset;
    const char* scan = base + from + anchorOffset;
    // Last place where the anchor can stand with the whole segment inside the text.
    const char* lastAnchor = base + (text.size() - bytes.size()) + anchorOffset;
    // memchr on the anchor's first byte is fastest on real pages; should that byte turn out to be
    // common, memmem takes over so that the work per byte stays bounded.
    int misses = 0;
    while (scan <= lastAnchor) {
      const char* hit;
      if (misses < 32) {
        hit = static_cast<const char*>(std::memchr(scan, anchor[0], static_cast<size_t>(lastAnchor - scan) + 1));
        if (hit == nullptr) return std::string_view::npos;
        if (std::memcmp(hit + 1, anchor + 1, anchorLength - 1) != 0) {
          ++misses;
          scan = hit + 1;
          continue;
        }
      } else {
        hit = static_cast<const char*>(
            memmem(scan, static_cast<size_t>(lastAnchor - scan) + anchorLength, anchor, anchorLength));
        if (hit == nullptr) return std::string_view::npos;
      }
      const size_t start = static_cast<size_t>(hit - base) - anchorOffset;
      if (MatchesAt(text, start)) return start;
      ++misses;
      scan = hit + 1;
    }
    return std::string_view::npos;
  }
};

// A pattern made only of literal segments joined by lazy gaps ".*?" or "(.*?)". For such a
// pattern the leftmost lazy match is found by placing each segment at its earliest occurrence
// after the previous one: a later placement can never let more of the rest match. So a match
// exists exactly when the segments occur in order, and one left-to-right pass finds it.
struct GapPattern {
  std::vector<Segment> segments;   // gaps + 1 of them
  std::vector<int> gapCapture;     // per gap: capture number, or 0 when not captured
  int captureCount = 0;
};

bool IsQuantifierOrMeta(char c) {
  return c == '*' || c == '+' || c == '?' || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' ||
         c == ']' || c == '|' || c == '^' || c == '$';
}

constexpr char kLiteralEscapes[] = "\\.\"/-:,=&()[]{}*+?|^$#%!@;~ ";

// Parses byte by byte, as the regex compiler does; anything outside the shape gives nullopt.
std::optional<GapPattern> ParseGapPattern(std::string_view p) {
  GapPattern g;
  g.segments.emplace_back();
  const auto closeSegment = [&g](int capture) {
    g.segments.back().Finish();
    g.gapCapture.push_back(capture);
    g.segments.emplace_back();
  };
  for (size_t i = 0; i < p.size();) {
    Segment& seg = g.segments.back();
    if (p.compare(i, 5, "(.*?)") == 0) {
      closeSegment(++g.captureCount);
      i += 5;
    } else if (p.compare(i, 3, ".*?") == 0) {
      closeSegment(0);
      i += 3;
    } else if (p[i] == '.') {
      seg.bytes.push_back('\0');
      seg.wild.push_back(true);
      i += 1;
    } else if (p[i] == '\\') {
      // "\\", "\." and the like are literal; "\d", "\u", "\1" ... are not ours.
      if (i + 1 >= p.size()) return std::nullopt;
      const auto c = static_cast<unsigned char>(p[i + 1]);
      // Only marks that are plainly literal; "\\<", "\\>", "\\`" and "\\'" are anchors to the engine.
      if (std::strchr(kLiteralEscapes, c) == nullptr || c == 0) return std::nullopt;
      seg.bytes.push_back(static_cast<char>(c));
      seg.wild.push_back(false);
      i += 2;
    } else if (IsQuantifierOrMeta(p[i])) {
      return std::nullopt;
    } else {
      seg.bytes.push_back(p[i]);
      seg.wild.push_back(false);
      i += 1;
    }
    // A quantifier right after a gap or a byte changes what it means: not ours.
    if (i < p.size() && (p[i] == '*' || p[i] == '+' || p[i] == '?' || p[i] == '{')) return std::nullopt;
  }
  g.segments.back().Finish();
  return g;
}

// Finds the leftmost match at or after `from`. Fills `spans` with (begin, end) of the whole
// match and each capture.
bool GapSearch(const GapPattern& g, std::string_view text, size_t from,
               std::vector<std::pair<size_t, size_t>>& spans) {
  spans.assign(static_cast<size_t>(g.captureCount) + 1, {0, 0});
  const size_t start = g.segments[0].Find(text, from);
  if (start == std::string_view::npos) return false;
  size_t cur = start + g.segments[0].bytes.size();
  for (size_t k = 1; k < g.segments.size(); ++k) {
    const size_t at = g.segments[k].Find(text, cur);
    if (at == std::string_view::npos) return false;
    if (const int c = g.gapCapture[k - 1]; c > 0) spans[static_cast<size_t>(c)] = {cur, at};
    cur = at + g.segments[k].bytes.size();
  }
  spans[0] = {start, cur};
  return true;
}

PatternMatch MakeMatch(std::string_view text, const std::vector<std::pair<size_t, size_t>>& spans) {
  PatternMatch m;
  m.captures.reserve(spans.size());
  for (const auto& [b, e] : spans) m.captures.emplace_back(text.substr(b, e - b));
  return m;
}

}  // namespace

struct PagePattern::Impl {
  std::optional<GapPattern> gap;
  std::optional<boost::regex> regex;

  // Leftmost match at or after `from`; false when there is none (or the engine gave up).
  bool Search(std::string_view text, size_t from, std::vector<std::pair<size_t, size_t>>& spans) const {
    if (gap) return GapSearch(*gap, text, from, spans);
    if (!regex) return false;
    try {
      boost::match_results<const char*> m;
      auto flags = boost::match_default;
      if (from > 0) flags |= boost::match_prev_avail;
      if (!boost::regex_search(text.data() + from, text.data() + text.size(), m, *regex, flags)) return false;
      spans.assign(m.size(), {0, 0});
      for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].matched) {
          spans[i] = {static_cast<size_t>(m[i].first - text.data()), static_cast<size_t>(m[i].second - text.data())};
        }
      }
      return true;
    } catch (...) {
      return false;
    }
  }

  // Calls onMatch for each successive non-overlapping match; an empty match moves on one byte.
  template <typename F>
  void ForEach(std::string_view text, F&& onMatch) const {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t pos = 0;
    while (pos <= text.size() && Search(text, pos, spans)) {
      onMatch(spans);
      pos = spans[0].second > spans[0].first ? spans[0].second : spans[0].second + 1;
    }
  }
};

PagePattern::PagePattern(std::string_view pattern) {
  try {
    impl_ = std::make_unique<Impl>();
    // The regex is compiled for every pattern, so that an invalid one is invalid either way.
    impl_->regex.emplace(pattern.data(), pattern.data() + pattern.size(), boost::regex::perl | boost::regex::mod_s);
    impl_->gap = ParseGapPattern(pattern);
  } catch (...) {
    impl_.reset();  // invalid: never matches
  }
}

PagePattern::~PagePattern() = default;
PagePattern::PagePattern(PagePattern&&) noexcept = default;
PagePattern& PagePattern::operator=(PagePattern&&) noexcept = default;

bool PagePattern::IsValid() const { return impl_ && impl_->regex.has_value(); }

std::optional<PatternMatch> PagePattern::First(std::string_view text) const {
  if (!IsValid()) return std::nullopt;
  try {
    std::vector<std::pair<size_t, size_t>> spans;
    if (!impl_->Search(text, 0, spans)) return std::nullopt;
    return MakeMatch(text, spans);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<PatternMatch> PagePattern::All(std::string_view text) const {
  std::vector<PatternMatch> out;
  if (!IsValid()) return out;
  try {
    impl_->ForEach(text, [&](const auto& spans) { out.push_back(MakeMatch(text, spans)); });
  } catch (...) {
    // Out of memory while collecting: keep what was found.
  }
  return out;
}

size_t PagePattern::Count(std::string_view text) const {
  size_t n = 0;
  if (!IsValid()) return n;
  try {
    impl_->ForEach(text, [&](const auto&) { ++n; });
  } catch (...) {
  }
  return n;
}

}  // namespace rovanta
