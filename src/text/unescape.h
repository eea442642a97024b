#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// Decodes "%uXXXX" (one UTF-16 unit) and "%XX" escapes of a local text; everything else is copied.
std::string Unescape(std::string_view text);

// Hex digits, four per UTF-16 unit, high byte first, to a local text.
std::string Utf16HexToText(std::string_view hex);

}  // namespace rovanta
