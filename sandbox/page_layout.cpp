#include "page_layout.h"

namespace sandbox {
namespace {

// The column is 640 px wide: centred in the main window's 1200-px browser it spans 280 to 920,
// right of the 256 hidden pixels; in the secondary window's 1144-px browser 252 to 892, right of
// its hidden 144. The top bar and header together are 148 px high, so the content starts below
// the main window's hidden 52 plus its 64-px title strip, and below the secondary window's 152.
constexpr std::string_view kStyle =
    "<style>\n"
    "html,body{margin:0;padding:0;background:#f4f4f4;color:#3c3c3c;"
    "font:14px/1.6 \"WenQuanYi Zen Hei\",\"Microsoft YaHei\",sans-serif}\n"
    ".site-nav{height:36px;background:#f5f5f5;border-bottom:1px solid #e6e6e6}\n"
    ".site-header{height:110px;background:#fff;border-bottom:1px solid #ff5000}\n"
    ".column{width:640px;margin:0 auto;box-sizing:border-box}\n"
    ".site-nav .column{line-height:36px;font-size:12px;color:#999}\n"
    ".logo{line-height:110px;font-size:30px;font-weight:bold;color:#ff5000}\n"
    ".content{margin:24px auto;padding:24px 32px;background:#fff;border:1px solid #e6e6e6}\n"
    "h2{margin:0 0 16px;font-size:20px}\n"
    "input[type=text],input[type=password]{display:block;width:100%;height:40px;margin:0 0 14px;padding:0 10px;"
    "box-sizing:border-box;border:1px solid #ccc;font-size:16px}\n"
    "button{display:block;width:100%;height:42px;border:0;background:#ff5000;color:#fff;font-size:18px}\n"
    ".error{color:#c00}\n"
    ".qrcode{width:160px;height:160px;margin:12px auto;line-height:160px;text-align:center;border:1px solid #ddd}\n"
    ".login-switch{display:block;text-align:center;font-size:16px;color:#ff5000}\n"
    "#J_CheckCode{display:inline-block;margin:8px 0 16px;font-size:56px;font-weight:bold;letter-spacing:12px;"
    "color:#ff5000}\n"
    "table{width:100%;border-collapse:collapse}td{padding:4px;border-bottom:1px solid #eee}\n"
    "</style>\n";

}  // namespace

std::string MarketPage(std::string_view headMeta, std::string_view title, std::string_view content) {
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n";
  page += headMeta;
  page += "\n<title>";
  page += title;
  page += "</title>\n";
  page += kStyle;
  page += "</head>\n<body>\n"
          "<div class=\"site-nav\"><div class=\"column\">亲，欢迎来到沙盒市场</div></div>\n"
          "<div class=\"site-header\"><div class=\"column logo\">沙盒市场</div></div>\n"
          "<div class=\"column content\">\n";
  page += content;
  page += "</div>\n</body>\n</html>\n";
  return page;
}

}  // namespace sandbox
