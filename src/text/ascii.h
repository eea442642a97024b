#pragma once
// Byte-level ASCII predicates and conversions, written once for every layer above. They look at
// single bytes and never at a locale: a byte of 0x80 or above is neither a digit nor a letter, so
// code-page-936 text passes through unchanged except for the ASCII letters in it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rovanta {

[[nodiscard]] constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

[[nodiscard]] constexpr bool IsAsciiAlpha(char c) { return IsAsciiUpper(c) || (c >= 'a' && c <= 'z'); }

[[nodiscard]] constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True for a non-empty text of decimal digits only. Order numbers and user ids must pass this
// before they go into an address or a request body.
[[nodiscard]] constexpr bool AllAsciiDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

// The value of a non-empty run of at most `maxDigits` decimal digits (at most 19, so it fits
// 64 bits); nullopt for anything else, including a sign or a blank.
[[nodiscard]] constexpr std::optional<uint64_t> AsciiDigitsValue(std::string_view digits, size_t maxDigits = 19) {
  if (maxDigits > 19) maxDigits = 19;
  if (digits.empty() || digits.size() > maxDigits || !AllAsciiDigits(digits)) return std::nullopt;
  uint64_t v = 0;
  for (char c : digits) v = v * 10 + static_cast<uint64_t>(c - '0');
  return v;
}

// 0..15 for a hexadecimal digit of either case, -1 for any other byte.
[[nodiscard]] constexpr int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Lower-cases the ASCII letters of `text` byte by byte; every other byte stays.
[[nodiscard]] inline std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

[[nodiscard]] inline std::string AsciiUppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Equal byte for byte once ASCII letters are folded; other bytes compare exactly.
[[nodiscard]] constexpr bool EqualsCaseInsensitiveAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

[[nodiscard]] constexpr bool StartsWithCaseInsensitiveAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsCaseInsensitiveAscii(text.substr(0, prefix.size()), prefix);
}

}  // namespace rovanta
