#pragma once
// The frame of every page the sandbox shows a seller in a browser, laid out as a marketplace
// page is: a top bar and a header across the whole width, then the page's content in a centred
// column of fixed width. The tool's browsers hide the top-left part of a page (the main window's
// browser starts at -256, -52 and its title strip covers the next 64 pixels; the secondary
// window's starts at -144, -152), so nothing a seller needs may sit there.
#include <string>
#include <string_view>

namespace sandbox {

// A whole UTF-8 HTML document: `headMeta` (the page's charset declaration) and `title` in the
// head, `content` (HTML) in the column. A GBK page converts the result as a whole.
std::string MarketPage(std::string_view headMeta, std::string_view title, std::string_view content);

inline constexpr std::string_view kUtf8Meta = "<meta charset=\"utf-8\">";
inline constexpr std::string_view kGbkMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">";

}  // namespace sandbox
