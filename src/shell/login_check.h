#pragma once
// Telling a request that ended without a login: the marketplace answers a request whose login
// is gone with a redirect to its login host.
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

// Whether `url` ("scheme://host[:port]/...") is on `host` ("host[:port]" of the endpoint
// settings; host names compared without regard to ASCII case; ":443" on an https address counts
// as no port). Never on an empty host.
[[nodiscard]] bool IsOnHost(std::string_view url, std::string_view host);
[[nodiscard]] bool IsOnLoginHost(std::string_view url, const Endpoints& endpoints);

// How soon the login watch asks the home page after a reply in doubt: at once, once the
// handler that met the reply has returned (its reply must stay what it read).
inline constexpr int kLoginCheckNowMs = 1;

// A reply of the tool failed or could not be read; `cause` is a few ASCII words for the
// diagnostic log. Unless the login is known to be gone or a check is under way, the login is in
// doubt from here and 时钟4 is armed for the confirming check (account/login_watch.h). Nothing
// is stopped or shown.
void DoubtLogin(Shell& shell, std::string_view cause);

// Whether `url` is the page `page` (an absolute address "scheme://host[:port]/path"): scheme,
// host, port and path equal, the host without regard to ASCII case and the scheme's default port
// counting as none; the query, the fragment and any user name play no part. Never a substring:
// an address that merely names the page in its query or on another host is not it.
[[nodiscard]] bool IsAddressOfPage(std::string_view url, std::string_view page);

// After a request of HttpRequester: when it ended on the login host, reports the lost login to
// the session and gives true.
bool NoteLoginPageReply(Shell& shell);

}  // namespace rovanta
