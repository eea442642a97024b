#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// Decodes the character references of a value taken from an HTML attribute of a local
// (code page 936) page: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and the numeric ones
// ("&#39;", "&#x4E2D;"), each with its closing ";". A numeric reference becomes its character in
// the local code page ("?" where it has none); a reference that names no character, or that this
// list does not hold, stays as it is written. Never reads past the text.
[[nodiscard]] std::string HtmlUnescape(std::string_view text);

}  // namespace rovanta
