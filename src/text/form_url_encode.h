#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// Percent-escapes every byte but ASCII letters, digits and ".-_"; a byte of 0x7F or above
// takes the byte after it into the escape, so a GBK trail byte is never copied.
std::string FormUrlEncode(std::string_view text);

}  // namespace rovanta
