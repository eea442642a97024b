#include "text/text_between.h"

namespace rovanta {

std::string TextBetween(std::string_view subject, std::string_view left, std::string_view right) {
  const size_t l = subject.find(left);
  if (l == std::string_view::npos) return {};
  const size_t start = l + left.size();
  // Sought only behind the left marker, so a right marker inside it does not count.
  const size_t r = subject.find(right, start);
  if (r == std::string_view::npos) return {};
  return std::string(subject.substr(start, r - start));
}

}  // namespace rovanta
