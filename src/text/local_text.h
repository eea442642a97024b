#pragma once
// Small operations on code-page-936 texts that step over double-byte characters whole, so that a
// trail byte is never lower-cased, split at or taken for a blank.
#include <string>
#include <string_view>
#include <vector>

namespace rovanta {

// Length of the character that starts at `pos`: 2 for a lead byte with a byte behind it, else 1.
[[nodiscard]] inline size_t LocalCharLength(std::string_view text, size_t pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  return (b >= 0x81 && b <= 0xFE && pos + 1 < text.size()) ? 2 : 1;
}

// A-Z become a-z; every other byte and every double-byte character stays.
[[nodiscard]] std::string LowerAsciiLocal(std::string_view text);

// Equal without regard to the case of ASCII letters; double-byte characters compare exactly.
[[nodiscard]] bool EqualsNoCaseLocal(std::string_view a, std::string_view b);

// Pieces between occurrences of `separator` found at character boundaries. An empty text gives
// no piece; a separator at the very end gives no empty last piece; two in a row give an empty one.
[[nodiscard]] std::vector<std::string> SplitLocal(std::string_view text, std::string_view separator);

// Whether a blank (the ASCII space or the ideographic space A1 A1) starts at `pos`, and its length.
[[nodiscard]] size_t LocalBlankAt(std::string_view text, size_t pos);

// The text without any blank.
[[nodiscard]] std::string RemoveLocalBlanks(std::string_view text);

// The text without leading and trailing blanks.
[[nodiscard]] std::string TrimLocalBlanks(std::string_view text);

}  // namespace rovanta
