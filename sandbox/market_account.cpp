// Home, login, security check, archive, error and avatar pages.
#include "codec.h"
#include "market.h"
#include "page_layout.h"

namespace sandbox {

void Market::HomePage(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) return LoginRedirect(res);
  std::string avatar = Host("avatar") + "/avatar/getAvatar.do?userId=" + seed_.userId + "&amp;width=80&amp;height=80&amp;type=sns";
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
      "<title>我的淘宝</title>\n</head>\n<body>\n"
      "<div class=\"mt-nav\"><a href=\"" + Https("trade", "/trade/itemlist/list_sold_items.htm") + "\">已卖出的宝贝</a> | "
      "<a href=\"" + Https("rate", "/myRate.htm") + "\">评价管理</a> | "
      "<a href=\"" + Https("login", "/member/logout.jhtml") + "\">退出</a></div>\n"
      "<div class=\"s-baseinfo\">\n"
      "<a class=\"s-edit\" href=\"#\"><span>编辑资料</span></a>\n"
      "<div class=\"s-avatar\"><img src=\"//" + avatar + "\"></div>\n"
      "<div class=\"s-name\">" + HtmlEscape(seed_.nick) + "</div>\n"
      "<input type=\"hidden\" id=\"J_SellerNick\" value=\"" + HtmlEscape(seed_.nick) + "\">\n"
      "<input type=\"hidden\" id=\"J_SellerUserId\" value=\"" + seed_.userId + "\">\n"
      "</div>\n<p>欢迎回来！</p>\n</body>\n</html>\n";
  Html(res, Utf8ToGbk(page), "gbk");
}

void Market::LoginPage(Ctx&, HttpResponse& res, std::string_view message) {
  bool showForm = !message.empty();
  std::string content =
      "<div id=\"J_QuickLogin\" class=\"quick-login\"" + std::string(showForm ? " style=\"display:none\"" : "") + ">\n"
      "<p class=\"qrcode-tip\">手机扫码，安全登录</p>\n"
      "<div class=\"qrcode\" id=\"J_QRCode\">[二维码]</div>\n"
      "<a href=\"javascript:void(0)\" id=\"J_Quick2Static\" class=\"login-switch\">密码登录</a>\n"
      "</div>\n"
      "<div id=\"J_StaticLogin\" class=\"static-login\"" + std::string(showForm ? "" : " style=\"display:none\"") + ">\n"
      "<h2>账户登录</h2>\n" +
      (message.empty() ? std::string() : "<p class=\"error\" id=\"J_Message\">" + std::string(message) + "</p>\n") +
      "<form id=\"J_Form\" method=\"post\" action=\"/member/login.jhtml\">\n"
      "<input type=\"text\" name=\"TPL_username\" id=\"TPL_username_1\" placeholder=\"会员名/邮箱/手机号\">\n"
      "<input type=\"password\" name=\"TPL_password\" id=\"TPL_password_1\" placeholder=\"密码\">\n"
      "<button type=\"submit\" id=\"J_SubmitStatic\">登录</button>\n"
      "</form>\n</div>\n"
      "<script>\n"
      "document.getElementById('J_Quick2Static').addEventListener('click', function (e) {\n"
      "  e.preventDefault();\n"
      "  document.getElementById('J_QuickLogin').style.display = 'none';\n"
      "  document.getElementById('J_StaticLogin').style.display = 'block';\n"
      "});\n"
      "</script>\n";
  Html(res, MarketPage(kUtf8Meta, "登录", content), "utf-8");
}

void Market::LoginPost(Ctx& c, HttpResponse& res) {
  std::string user = FormValue(c.req.body, "TPL_username");
  std::string password = FormValue(c.req.body, "TPL_password");
  // A form of a GBK page would send the name in GBK; take either.
  bool userOk = user == seed_.nick || user == Utf8ToGbk(seed_.nick) || user == seed_.userId;
  if (!userOk || password != seed_.password) return LoginPage(c, res, "账户名或登录密码不正确");
  auto cookies = NewSession();
  Redirect(res, Https("www", "/my_taobao.htm"));
  for (auto& v : cookies) res.SetHeader("Set-Cookie", v);
}

void Market::SecurityPage(Ctx&, HttpResponse& res, std::string_view message) {
  std::string content =
      "<h2>安全验证</h2>\n<p>为了您的账户安全，请输入下面的验证码。</p>\n" +
      (message.empty() ? std::string() : "<p class=\"error\" id=\"J_Message\">" + std::string(message) + "</p>\n") +
      "<div class=\"check-code\">验证码：<span id=\"J_CheckCode\">" + HtmlEscape(seed_.securityCode) + "</span></div>\n"
      "<form id=\"J_CheckForm\" method=\"post\" action=\"/query.htm\">\n"
      "<input type=\"text\" name=\"checkCode\" id=\"J_CheckCodeInput\" autocomplete=\"off\">\n"
      "<button type=\"submit\" id=\"J_CheckSubmit\">确定</button>\n"
      "</form>\n";
  Html(res, MarketPage(kUtf8Meta, "安全验证", content), "utf-8");
}

void Market::SecurityPost(Ctx& c, HttpResponse& res) {
  if (FormValue(c.req.body, "checkCode") != seed_.securityCode) return SecurityPage(c, res, "验证码错误，请重新输入");
  securityPassed_ = true;
  Redirect(res, Https("archive", "/trade/detail/trade_item_detail.htm"));
}

void Market::ArchivePage(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) return LoginRedirect(res);
  std::string number = FormValue(c.req.query, "bizOrderId");
  Order* o = number.empty() ? nullptr : FindOrder(number);
  std::string content = "<h2>交易详情</h2>\n<p>验证已通过，请返回继续操作。</p>\n" +
                        (o ? "<script>\nvar data = JSON.parse(\"" + DealTimeBlock(*o) + "\");\n</script>\n" : std::string());
  Html(res, Utf8ToGbk(MarketPage(kGbkMeta, "交易详情", content)), "gbk");
}

void Market::ErrorPage(Ctx&, HttpResponse& res) {
  Html(res,
       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>出错了</title>\n</head>\n<body>\n"
       "<p>系统繁忙，请稍后再试。</p>\n</body>\n</html>\n",
       "utf-8");
}

void Market::AvatarImage(Ctx&, HttpResponse& res) {
  if (avatarKind_ == "jpeg") {
    res.SetHeader("Content-Type", "image/jpeg");
    res.body = avatarJpeg_;
  } else if (avatarKind_ == "png" || avatarFile_.empty()) {
    res.SetHeader("Content-Type", "image/png");
    res.body = avatarPng_;
  } else {
    res.SetHeader("Content-Type", "application/octet-stream");
    res.body = avatarFile_;
  }
}

}  // namespace sandbox
