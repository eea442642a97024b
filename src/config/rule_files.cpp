#include "config/rule_files.h"

#include <algorithm>

#include "text/local_text.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// Spaces, tabs, ideographic spaces and line breaks only (or nothing).
bool Blank(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const size_t blank = LocalBlankAt(text, i);
    if (blank == 0) return false;
    i += blank;
  }
  return true;
}

// A line of the file: [begin, end) without its line break; next is where the following line starts.
struct Line {
  size_t begin;
  size_t end;
  size_t next;
};

// LF and CR are never part of a double-byte character (trail bytes are 0x40 and above), so lines
// can be cut byte by byte.
Line LineAt(std::string_view content, size_t begin) {
  const size_t lf = content.find('\n', begin);
  if (lf == std::string_view::npos) return {begin, content.size(), content.size()};
  const size_t end = lf > begin && content[lf - 1] == '\r' ? lf - 1 : lf;
  return {begin, end, lf + 1};
}

// Of a text that ends just before a separator line, the line break that belongs to the separator.
std::string_view WithoutBreakBefore(std::string_view text) {
  if (text.empty() || text.back() != '\n') return text;
  text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> ParseHeldBuyers(std::string_view content) {
  std::vector<std::string> names;
  for (size_t pos = 0; pos < content.size();) {
    const Line line = LineAt(content, pos);
    pos = line.next;
    const std::string_view name = content.substr(line.begin, line.end - line.begin);
    if (Blank(name) || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.emplace_back(name);
  }
  return names;
}

bool HeldBuyerNameWritable(std::string_view name) {
  return !Blank(name) && name.find_first_of("\r\n") == std::string_view::npos;
}

std::string HeldBuyersContent(const std::vector<std::string>& names) {
  std::string content;
  for (const std::string& name : names) content += name + "\r\n";
  return content;
}

std::vector<std::string> ParseGoodReviewPool(std::string_view content) {
  std::vector<std::string> texts;
  auto take = [&texts](std::string_view text) {
    if (!Blank(text)) texts.emplace_back(text);
  };
  size_t textBegin = 0;
  for (size_t pos = 0; pos < content.size();) {
    const Line line = LineAt(content, pos);
    // "---" then CR LF, LF or the end ("---\r" at the very end keeps its CR, and is no separator).
    if (content.substr(line.begin, line.end - line.begin) == txt::kPoolSeparator) {
      take(WithoutBreakBefore(content.substr(textBegin, line.begin - textBegin)));
      textBegin = line.next;
    }
    pos = line.next;
  }
  take(content.substr(textBegin));
  return texts;
}

std::optional<std::string> GoodReviewPoolContent(const std::vector<std::string>& texts) {
  std::string content;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) content += "\r\n" + std::string(txt::kPoolSeparator) + "\r\n";
    content += texts[i];
  }
  if (ParseGoodReviewPool(content) != texts) return std::nullopt;
  return content;
}

size_t LocalPrefixWithin(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    size_t length = LocalCharLength(text, end);
    if (length == 1 && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') length = 2;
    if (end + length > maxBytes) break;
    end += length;
  }
  return end;
}

GoodReviewText GoodReviewForOrder(const std::vector<std::string>& pool, size_t place, std::string_view fixedText,
                                  std::string_view buyer, std::string_view orderNumber) {
  if (pool.empty()) return {std::string(fixedText), false};
  const std::string& from = pool[place % pool.size()];
  const std::string& buyerMark = Local(txt::kPlaceholderBuyer);
  const std::string& orderMark = Local(txt::kPlaceholderOrderNumber);
  // One pass over the characters: a mark is found only where a character starts (a trail byte
  // may be '{'), and what replaces a mark is never searched again.
  std::string text;
  for (size_t i = 0; i < from.size();) {
    const std::string_view rest = std::string_view(from).substr(i);
    if (rest.substr(0, buyerMark.size()) == buyerMark) {
      text += buyer;
      i += buyerMark.size();
    } else if (rest.substr(0, orderMark.size()) == orderMark) {
      text += orderNumber;
      i += orderMark.size();
    } else {
      const size_t length = LocalCharLength(from, i);
      text.append(from, i, length);
      i += length;
    }
  }
  const size_t keep = LocalPrefixWithin(text, kGoodReviewMaxBytes);
  const bool cut = keep < text.size();
  text.resize(keep);
  return {std::move(text), cut};
}

}  // namespace rovanta
