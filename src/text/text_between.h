#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// The bytes between the first `left` and the next `right` behind it; empty when either is missing.
[[nodiscard]] std::string TextBetween(std::string_view subject, std::string_view left, std::string_view right);

}  // namespace rovanta
