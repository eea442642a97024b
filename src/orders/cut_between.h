#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// The bytes between the first `startMarker` and the next `endMarker` that starts behind it,
// unconverted. Empty when the start marker is missing, the end marker does not follow it, or
// the end marker follows it directly.
[[nodiscard]] std::string CutBetween(std::string_view data, std::string_view startMarker, std::string_view endMarker);

}  // namespace rovanta
