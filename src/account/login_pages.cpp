#include "account/login_pages.h"

#include "account/account_profile.h"
#include "account/login_watch.h"
#include "orders/rating_deadlines.h"
#include "platform/endpoints.h"
#include "shell/login_check.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

void SetStatus(Shell& shell, std::string_view text) { shell.main.状态条1.SetText(1, Local(text)); }

}  // namespace

std::string HomePageText(const Endpoints& e) { return e.home + "/my_taobao.htm"; }
std::string LoginPageText(const Endpoints& e) { return e.login + "/member/login.jhtml"; }
std::string ArchivedDetailPageText(const Endpoints& e) { return e.archive + "/trade/detail/trade_item_detail.htm"; }
std::string ErrorPageText(const Endpoints& e) { return "http://" + e.error + "/error2.html"; }

// All but the error page's text are on https.
bool IsPage(const std::string& address, const std::string& pageText) {
  return IsAddressOfPage(address, pageText.find("://") == std::string::npos ? HttpsAddress(pageText) : pageText);
}

void OnMainBeforeNavigate(Shell& shell) {
  Browser* browser = shell.services.超文本浏览框1;
  if (!browser) return;
  if (IsPage(browser->Address(), HomePageText(shell.endpoints))) {
    SetStatus(shell, txt::kLoggedInReading);
    browser->SetVisible(false);
    shell.main.透明标签1.SetVisible(true);
    shell.main.透明标签2.SetVisible(true);
    shell.main.超级列表框1.SetVisible(true);
    shell.main.超级列表框2.SetVisible(true);
    return;
  }
  if (IsPage(browser->Address(), ErrorPageText(shell.endpoints))) {
    if (shell.services.program) shell.services.program->ExitNow(0);
    return;
  }
}

void OnMainDocumentLoaded(Shell& shell) {
  Browser* browser = shell.services.超文本浏览框1;
  if (!browser) return;
  const std::string address = browser->Address();
  const Endpoints& e = shell.endpoints;

  if (IsPage(address, VerificationPageText(e))) {
    SetStatus(shell, txt::kEnterVerificationCode);
    browser->SetVisible(true);
    browser->RaiseToTop();
    return;
  }
  const bool firstLogin = shell.globals.SellerNick.empty();
  LoginState& login = shell.session.login;
  // Back from a lost login, the home page is read again.
  if (IsPage(address, HomePageText(e)) && (firstLogin || login.IsLost())) {
    shell.globals.PageDocument = browser->GetDocument();
    const std::string html = shell.globals.PageDocument ? shell.globals.PageDocument->OuterHtml() : std::string();
    if (firstLogin) {
      ReadAccountProfile(shell, html);
    } else {
      OnLoginRestored(shell, html);
    }
    return;
  }
  if (IsPage(address, LoginPageText(e))) {
    // The login page after a login: the marketplace has ended that login.
    if (!firstLogin) login.ReportLost("login-page-shown");
    shell.globals.PageDocument = browser->GetDocument();
    // Switches the login form from the quick-login code to user name and password.
    if (shell.globals.PageDocument) shell.globals.PageDocument->ClickElementById(kLoginFormSwitchId);
    // The seller is told why the login page is back rather than greeted as at start.
    SetStatus(shell, login.IsLost() ? txt::kLoginLost : txt::kStartedPleaseLogIn);
    return;
  }
  if (IsPage(address, ArchivedDetailPageText(e))) {
    browser->SetVisible(false);
    browser->LowerToBottom();
    SetStatus(shell, txt::kVerificationPassed);
    ReadRatingDeadlines(shell);
    return;
  }
}

void OnSecondaryWindowCreated(Shell& shell) {
  if (Browser* browser = shell.services.超文本浏览框2) browser->Navigate(shell.globals.PendingDetailUrl);
}

void OnSecondaryWindowDestroyed(Shell& shell) { shell.globals.PendingDetailUrl.clear(); }

bool OnBrowserNewWindow() { return false; }

}  // namespace rovanta
