#pragma once
// The watch over the seller's login during a long run. The marketplace ends a login after hours
// or days; from then on every request of the tool ends on its login page. Whoever notices it
// reports it to the session (Session::login); the reaction here stops the timers, tells the
// seller and shows the login page. The seller's next login then runs the profile and a fresh
// reading of the orders, as a first login does.
#include <string>

#include "shell/shell.h"

namespace rovanta {

inline constexpr int kLoginLostBalloonKind = 2;  // warning

// Makes OnLoginLost the session's reaction to a lost login. Done once, when the shell is made.
void WatchLogin(Shell& shell);

// The reaction: all three timers stop; "登录已失效，请重新登录。" in part 1 of 状态条1 and in a
// warning balloon of 托盘图标1; 超文本浏览框1 shown above the lists on the login page.
void OnLoginLost(Shell& shell);

// "https://" + login host + the login page's path, asking to come back to the home page.
[[nodiscard]] std::string LoginPageUrl(const Endpoints& endpoints);

// The keep-alive's reply, in HttpRequester: the login is gone when the reply ended on the login
// host (reported; false). A reply that is empty or lacks the order block the query reads proves
// nothing: the login is put in doubt (DoubtLogin) and the answer is true, as while it holds.
[[nodiscard]] bool NoteKeepAliveReply(Shell& shell);

// Minutes before the confirming check asks again after its own request got no answer: 1, 2, 4, 8
// for the first four in a row, then the keep-alive's interval.
[[nodiscard]] int LoginCheckRetryMinutes(int failedChecks);

// While the login is lost the tray balloon says so again at this interval (时钟4).
inline constexpr int kLoginLostReminderMs = 30 * 60'000;

// The tray icon's tooltip: SellerNick, and on its second line what the seller should know now:
// that the login is lost, while it is, else what the tool did (shell/activity.h).
void ShowTrayTip(Shell& shell);

// 时钟4 fired. While the login is lost it shows the lost-login balloon again and comes back after
// kLoginLostReminderMs. With the login in doubt it asks the home page (past every other handler, so no
// reply is read twice): one that ends on the login host or carries kLoginFormSwitchId is the
// lost login; one that ends on the security-check host shows the browser there; one with the
// seller's profile ends the doubt (the timers never stopped). Without an answer part 1 of 状态条1
// says "市场无响应，N 分钟后重试。" and 时钟4 asks again after LoginCheckRetryMinutes; the text
// it replaced comes back once the home page answers.
void On时钟4Timer(Shell& shell);

// The home page has loaded while the login was known to be gone: the profile is read again and
// the lists are brought up to date (the refresh), which starts the timers at its end.
void OnLoginRestored(Shell& shell, const std::string& pageHtml);

}  // namespace rovanta
