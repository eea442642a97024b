#pragma once
// Byte-level helpers of the sandbox: charsets, escapes, base64, gzip, random tokens.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

// ASCII comparison ignoring letter case (header and cookie names).
bool EqualsNoCase(std::string_view a, std::string_view b);

// UTF-8 to GBK (code page 936) and back with iconv; what does not convert becomes "?".
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
bool IsValidUtf8(std::string_view s);

// Content of a double-quoted script string: quote marks and backslashes escaped with a
// backslash, every character outside printable ASCII as \uXXXX (upper-case hex; UTF-16 pairs).
std::string ScriptEscape(std::string_view utf8);
// Text for an HTML attribute value or element content.
std::string HtmlEscape(std::string_view s);

// application/x-www-form-urlencoded value decoding ("+" is a blank, %XX a byte).
std::string FormDecode(std::string_view s);
// Pairs of an x-www-form-urlencoded body or query, names and values decoded, in order.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view body);
// First value of `name` in a query or form body; empty text when absent.
std::string FormValue(std::string_view body, std::string_view name);

// Percent-encodes every byte outside unreserved ASCII.
std::string PercentEncode(std::string_view s);

std::string Base64(std::string_view bytes);
std::string Gzip(std::string_view bytes);
// `decodedSize` zero bytes gzip-compressed twice (for "Content-Encoding: gzip, gzip"): a few KiB
// that grow a thousandfold per layer. Built once per size and kept.
const std::string& GzipBomb(long long decodedSize);

// Hexadecimal text of `bytes` random bytes.
std::string RandomHex(size_t bytes);

}  // namespace sandbox
