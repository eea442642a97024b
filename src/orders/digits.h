#pragma once
#include <string_view>

namespace rovanta {

// Order numbers and user ids are decimal digits; a page value that is anything else never goes
// into an address or a request body.
inline bool IsDecimalDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace rovanta
