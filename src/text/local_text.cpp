#include "text/local_text.h"

#include "text/ascii.h"

namespace rovanta {

std::string LowerAsciiLocal(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    const size_t n = LocalCharLength(out, i);
    if (n == 1) out[i] = AsciiLower(out[i]);
    i += n;
  }
  return out;
}

bool EqualsNoCaseLocal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t n = LocalCharLength(a, i);
    if (n == 1 ? AsciiLower(a[i]) != AsciiLower(b[i]) : a.compare(i, n, b, i, n) != 0) return false;
    i += n;
  }
  return true;
}

std::vector<std::string> SplitLocal(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty() || separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, separator.size(), separator) == 0) {
      pieces.emplace_back(text.substr(start, i - start));
      i += separator.size();
      start = i;
    } else {
      i += LocalCharLength(text, i);
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

size_t LocalBlankAt(std::string_view text, size_t pos) {
  if (text[pos] == ' ') return 1;
  if (LocalCharLength(text, pos) == 2 && text[pos] == '\xA1' && text[pos + 1] == '\xA1') return 2;
  return 0;
}

std::string RemoveLocalBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = LocalCharLength(text, i);
    if (LocalBlankAt(text, i) == 0) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string TrimLocalBlanks(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t n = LocalBlankAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  // The end of the last character that is no blank.
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    const size_t n = LocalCharLength(text, i);
    if (LocalBlankAt(text, i) == 0) end = i + n;
    i += n;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace rovanta
