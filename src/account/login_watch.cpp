#include "account/login_watch.h"

#include "account/account_profile.h"
#include "account/login_pages.h"
#include "orders/refresh_orders.h"
#include "orders/sold_orders.h"
#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "shell/chrome.h"
#include "shell/login_check.h"
#include "shell/requests.h"
#include "text/ascii.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// Enough of form encoding for an address: everything but unreserved characters escaped.
std::string EscapeQueryValue(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    const bool unreserved = IsAsciiAlpha(static_cast<char>(c)) || IsAsciiDigit(static_cast<char>(c)) || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace

void WatchLogin(Shell& shell) {
  shell.session.login.SetReaction([&shell] { OnLoginLost(shell); });
  shell.session.login.SetLog(shell.services.log);
}

std::string LoginPageUrl(const Endpoints& endpoints) {
  return HttpsAddress(LoginPageText(endpoints)) + "?redirectURL=" + EscapeQueryValue(HttpsAddress(HomePageText(endpoints)));
}

void OnLoginLost(Shell& shell) {
  MainWindowModel& main = shell.main;
  main.时钟1.SetInterval(0);
  main.时钟2.SetInterval(0);
  main.时钟3.SetInterval(0);
  main.状态条1.SetText(1, Local(txt::kLoginLost));
  main.托盘图标1.ShowBalloon(
      Balloon{shell.globals.SellerNick, Local(txt::kLoginLost), kLoginLostBalloonKind, kTrayBalloonTimeoutMs});
  Browser* browser = shell.services.超文本浏览框1;
  if (!browser) return;
  browser->SetVisible(true);
  browser->RaiseToTop();
  // Already there when the browser itself is what showed the login page.
  if (!IsPage(browser->Address(), LoginPageText(shell.endpoints))) {
    browser->Navigate(LoginPageUrl(shell.endpoints));
  }
}

bool NoteKeepAliveReply(Shell& shell) {
  if (NoteLoginPageReply(shell)) return false;
  if (!shell.globals.HttpRequester) return true;  // no request went out: nothing is known
  const std::string& body = LastReplyBody(shell);
  if (body.empty() || !ParseSoldItemsPage(body).hasOrderBlock) {
    shell.session.login.ReportLost("keep-alive-reply");
    return false;
  }
  return true;
}

void OnLoginRestored(Shell& shell, const std::string& pageHtml) {
  if (!ApplyAccountProfile(shell, pageHtml)) return;
  if (shell.session.login.IsLost()) return;  // the avatar request found it gone again
  RefreshSoldOrders(shell);
}

}  // namespace rovanta
