#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// The bytes between the first `left` and the next `right` behind it; empty when either is missing.
[[nodiscard]] std::string TextBetween(std::string_view subject, std::string_view left, std::string_view right);

// The sold-order query's name for the same cut (an end marker right behind the start marker
// gives empty text too).
[[nodiscard]] inline std::string CutBetween(std::string_view data, std::string_view startMarker,
                                            std::string_view endMarker) {
  return TextBetween(data, startMarker, endMarker);
}

}  // namespace rovanta
