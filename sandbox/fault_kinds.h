#pragma once
// The kinds of fault the sandbox can play, for the control channel and the scenario loader alike:
// a scenario naming any other kind is refused at load instead of playing nothing at its hour.
#include <algorithm>
#include <array>
#include <string_view>

namespace sandbox {

inline constexpr std::array<std::string_view, 16> kFaultKinds = {
    "empty",     "stall",         "reset",     "gzip-corrupt", "gzip-truncated",
    "status",    "error",         "big",       "missing",      "redirect-error",
    "truncated", "redirect-http", "gzip-bomb", "forge-cookie", "expire-cookie",
    "reset-after"};

inline bool IsFaultKind(std::string_view kind) {
  return std::find(kFaultKinds.begin(), kFaultKinds.end(), kind) != kFaultKinds.end();
}

}  // namespace sandbox
