#pragma once
// Page patterns: Perl syntax, case-sensitive, "." matches every byte. Never throws. A pattern made
// of literal stretches ("\\" and "." allowed in them) joined by lazy gaps ".*?" or "(.*?)", as
// every pattern of the program is, is matched in one pass, in time linear in the page, with
// exactly the regex engine's results. Any other pattern goes to Boost.Regex itself; when the
// engine gives up, that search reads as no match.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovanta {

// captures[0] is the whole match, captures[i] the i-th group (empty text when it took no part).
struct PatternMatch {
  std::vector<std::string> captures;
  const std::string& operator[](size_t i) const { return captures[i]; }
};

class PagePattern {
 public:
  explicit PagePattern(std::string_view pattern);
  ~PagePattern();
  PagePattern(PagePattern&&) noexcept;
  PagePattern& operator=(PagePattern&&) noexcept;

  [[nodiscard]] bool IsValid() const;
  std::optional<PatternMatch> First(std::string_view text) const;
  // Successive non-overlapping matches, left to right.
  std::vector<PatternMatch> All(std::string_view text) const;
  // Same as All(text).size(), without keeping the captures.
  [[nodiscard]] size_t Count(std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rovanta
