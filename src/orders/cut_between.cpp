#include "orders/cut_between.h"

namespace rovanta {

std::string CutBetween(std::string_view data, std::string_view startMarker, std::string_view endMarker) {
  const size_t s = data.find(startMarker);
  if (s == std::string_view::npos) return {};
  const size_t a = s + startMarker.size();
  const size_t e = data.find(endMarker, a);
  if (e == std::string_view::npos || e <= a) return {};
  return std::string(data.substr(a, e - a));
}

}  // namespace rovanta
