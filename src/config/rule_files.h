#pragma once
// What the files of the seller's rating rules hold, as local (code page 936) texts, and the good
// text an order gets. Pure functions: AccountFiles reads and writes the files.
//
// Held buyers ("<account>_保留买家.TXT"): one buyer name per line, CR LF or LF; lines of blanks
// only are no names; a name is compared byte for byte, as the lists show it.
//
// Good review pool ("<account>_好评库.TXT"): texts separated by lines that hold "---" alone
// (followed by CR LF, LF or the end of the file). The line break before a separator line is the
// separator's; every other byte is the text's. A text of blanks and line breaks only is no text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovanta {

// The most bytes a good review text may have (a CR LF counts two), as the configuration window's
// "通用好评" box takes it.
inline constexpr size_t kGoodReviewMaxBytes = 255;

// The names in file order, each once.
[[nodiscard]] std::vector<std::string> ParseHeldBuyers(std::string_view content);
// Whether a name can stand on a line of its own and read back as itself.
[[nodiscard]] bool HeldBuyerNameWritable(std::string_view name);
// One name per line, each line ended by CR LF.
[[nodiscard]] std::string HeldBuyersContent(const std::vector<std::string>& names);

[[nodiscard]] std::vector<std::string> ParseGoodReviewPool(std::string_view content);
// The file content of these texts (CR LF around each separator, nothing after the last text);
// nullopt when it would not parse back to the same texts: a text that is blank or holds a
// separator line of its own.
[[nodiscard]] std::optional<std::string> GoodReviewPoolContent(const std::vector<std::string>& texts);

struct GoodReviewText {
  std::string text;
  bool cut = false;  // the text was longer than kGoodReviewMaxBytes after the replacements
};

// The good text for one order. With a pool, its text at place (counted round the pool) with
// "{买家}" replaced by buyer and "{订单号}" by orderNumber, then cut to kGoodReviewMaxBytes at a
// character boundary (never inside a double-byte character or a CR LF). Without a pool,
// fixedText exactly as it is.
[[nodiscard]] GoodReviewText GoodReviewForOrder(const std::vector<std::string>& pool, size_t place,
                                                std::string_view fixedText, std::string_view buyer,
                                                std::string_view orderNumber);

// The length of the longest start of text within maxBytes that ends at a character boundary
// (not inside a double-byte character, nor between the CR and the LF of a line break).
[[nodiscard]] size_t LocalPrefixWithin(std::string_view text, size_t maxBytes);

}  // namespace rovanta
