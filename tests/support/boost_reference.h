#pragma once
// The reference the page-pattern helper is compared with: plain Boost.Regex, successive
// regex_search calls each after the previous match's end (one byte on after an empty match).
// Boost gives up ("complexity exceeded") on some inputs of a few hundred bytes: nullopt then.
#include <boost/regex.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovanta::test {

using Captures = std::vector<std::string>;

inline std::optional<std::vector<Captures>> BoostAllMatches(const boost::regex& re, std::string_view text) {
  try {
    std::vector<Captures> out;
    size_t pos = 0;
    while (pos <= text.size()) {
      boost::match_results<std::string_view::const_iterator> m;
      const auto flags = pos > 0 ? boost::match_prev_avail : boost::match_default;
      if (!boost::regex_search(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), m, re, flags)) break;
      Captures c;
      for (size_t i = 0; i < m.size(); ++i) c.push_back(m[i].matched ? m[i].str() : std::string());
      out.push_back(std::move(c));
      const auto end = static_cast<size_t>(m[0].second - text.begin());
      pos = m[0].length() > 0 ? end : end + 1;
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace rovanta::test
