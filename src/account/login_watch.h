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

// The keep-alive's reply, in HttpRequester: the login is gone when the reply is empty, when it
// ended on the login host, or when the page lacks the order block the query reads. Reports it
// and gives false then; true while the login holds.
[[nodiscard]] bool NoteKeepAliveReply(Shell& shell);

// The home page has loaded while the login was known to be gone: the profile is read again and
// the lists are brought up to date (the refresh), which starts the timers at its end.
void OnLoginRestored(Shell& shell, const std::string& pageHtml);

}  // namespace rovanta
