#include "text/html_unescape.h"

#include <cstdint>
#include <optional>

#include "text/ascii.h"
#include "text/charset.h"

namespace rovanta {

namespace {

struct Named {
  std::string_view name;
  char value;
};
constexpr Named kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// The code point of "#123" or "#x7B" (the text between "&" and ";"); nothing when it names none.
std::optional<uint32_t> NumericReference(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int d = hex ? HexDigitValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

std::string CodePointToLocal(uint32_t cp) {
  std::u16string units;
  if (cp < 0x10000) {
    units.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
  return Utf16ToLocal(units);
}

}  // namespace

std::string HtmlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // "&" never appears inside a two-byte character of code page 936 (trail bytes are 0x40 and up).
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    i = amp + 1;
    // The longest reference of the list is "&#x10FFFF;" or "&#1114111;".
    const size_t semi = text.substr(i, 10).find(';');
    if (semi == std::string_view::npos) {
      out.push_back('&');
      continue;
    }
    const std::string_view ref = text.substr(i, semi);
    std::optional<std::string> decoded;
    for (const Named& n : kNamed) {
      if (ref == n.name) decoded = std::string(1, n.value);
    }
    if (!decoded) {
      if (const std::optional<uint32_t> cp = NumericReference(ref)) decoded = CodePointToLocal(*cp);
    }
    if (!decoded) {
      out.push_back('&');
      continue;
    }
    out.append(*decoded);
    i += semi + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace rovanta
