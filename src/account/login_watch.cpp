#include "account/login_watch.h"

#include "account/account_profile.h"
#include "account/avatar_icon.h"
#include "account/login_pages.h"
#include "orders/rating_deadlines.h"
#include "orders/refresh_orders.h"
#include "orders/sold_orders.h"
#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "shell/activity.h"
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

namespace {

void EndDoubt(Shell& shell) {
  LoginDoubt& doubt = shell.session.loginDoubt;
  // Only the watch's own text goes; whatever another step wrote since stays.
  if (doubt.failedChecks > 0 && shell.main.状态条1.Text(1).rfind(Local(txt::kMarketSilentPrefix), 0) == 0) {
    shell.main.状态条1.SetText(1, doubt.statusBefore);
  }
  doubt = {};
}

void ShowLoginLostBalloon(Shell& shell) {
  shell.main.托盘图标1.ShowBalloon(
      Balloon{shell.globals.SellerNick, Local(txt::kLoginLost), kLoginLostBalloonKind, kTrayBalloonTimeoutMs});
}

}  // namespace

void ShowTrayTip(Shell& shell) { ShowActivity(shell); }

void OnLoginLost(Shell& shell) {
  MainWindowModel& main = shell.main;
  main.时钟1.SetInterval(0);
  main.时钟2.SetInterval(0);
  main.时钟3.SetInterval(0);
  main.时钟4.SetInterval(0);
  shell.session.loginDoubt = {};
  shell.session.keepAliveDue.reset();
  shell.session.autoRateDue.reset();
  main.状态条1.SetText(1, Local(txt::kLoginLost));
  // A seller who left the window in the tray sees it there, and is reminded until the login.
  main.托盘图标1.SetIconBytes(MarkedAsLoggedOut(main.托盘图标1.IconBytes()));
  ShowTrayTip(shell);
  ShowLoginLostBalloon(shell);
  main.时钟4.SetInterval(kLoginLostReminderMs);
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
    DoubtLogin(shell, "keep-alive-reply");
  } else if (shell.session.loginDoubt.pending) {
    // The sold items shown are as good an answer as the home page's.
    EndDoubt(shell);
    shell.main.时钟4.SetInterval(0);
    LogEvent(shell, "login", "state=held check=keep-alive");
  }
  return true;
}

int LoginCheckRetryMinutes(int failedChecks) {
  static constexpr int kBackoff[] = {1, 2, 4, 8};
  if (failedChecks >= 1 && failedChecks <= 4) return kBackoff[failedChecks - 1];
  return kKeepAliveIntervalMs / 60'000;
}

namespace {

void ShowSecurityCheck(Shell& shell, const std::string& url) {
  Browser* browser = shell.services.超文本浏览框1;
  if (!browser) return;
  browser->SetVisible(true);
  browser->RaiseToTop();
  // The seller may be typing the code there already.
  if (!IsOnHost(browser->Address(), shell.endpoints.security)) browser->Navigate(url);
}

}  // namespace

void On时钟4Timer(Shell& shell) {
  shell.main.时钟4.SetInterval(0);
  if (shell.session.login.IsLost()) {
    ShowLoginLostBalloon(shell);
    shell.main.时钟4.SetInterval(kLoginLostReminderMs);
    return;
  }
  LoginDoubt& doubt = shell.session.loginDoubt;
  if (!doubt.pending) return;
  HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester) {
    doubt = {};
    return;
  }
  // Straight through the requester: this reply is the evidence, not a new doubt.
  requester->Open("get", HttpsAddress(HomePageText(shell.endpoints)), false);
  requester->Send();
  const std::string& finalUrl = requester->FinalUrl();
  const std::string& body = requester->ResponseBody();
  if (IsOnLoginHost(finalUrl, shell.endpoints) || body.find(kLoginFormSwitchId) != std::string::npos) {
    doubt = {};
    shell.session.login.ReportLost("home-page-shows-login");
    return;
  }
  if (IsOnHost(finalUrl, shell.endpoints.security)) {
    EndDoubt(shell);
    LogEvent(shell, "login", "state=held check=security");
    ShowSecurityCheck(shell, finalUrl);
    return;
  }
  if (requester->LastFailure() == HttpFailure::kNone && HoldsAccountProfile(body)) {
    EndDoubt(shell);
    LogEvent(shell, "login", "state=held");
    return;
  }
  if (doubt.failedChecks == 0) doubt.statusBefore = shell.main.状态条1.Text(1);
  const int minutes = LoginCheckRetryMinutes(++doubt.failedChecks);
  LogEvent(shell, "login", "state=in-doubt check=no-answer retry-minutes=" + std::to_string(minutes));
  shell.main.状态条1.SetText(
      1, Local(txt::kMarketSilentPrefix) + std::to_string(minutes) + Local(txt::kMarketSilentSuffix));
  shell.main.时钟4.SetInterval(minutes * 60'000);
}

void OnLoginRestored(Shell& shell, const std::string& pageHtml) {
  if (!ApplyAccountProfile(shell, pageHtml)) return;
  if (shell.session.login.IsLost()) return;  // the avatar request found it gone again
  if (!shell.session.loginDoubt.pending) shell.main.时钟4.SetInterval(0);  // no more reminders
  RefreshSoldOrders(shell);
}

}  // namespace rovanta
