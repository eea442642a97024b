#pragma once
// Telling a request that ended without a login: the marketplace answers a request whose login
// is gone with a redirect to its login host.
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

// Whether `url` ("scheme://host[:port]/...") is on the login host of `endpoints` (host names
// compared without regard to ASCII case; ":443" on an https address counts as no port).
[[nodiscard]] bool IsOnLoginHost(std::string_view url, const Endpoints& endpoints);

// Whether `url` is the page `page` (an absolute address "scheme://host[:port]/path"): scheme,
// host, port and path equal, the host without regard to ASCII case and the scheme's default port
// counting as none; the query, the fragment and any user name play no part. Never a substring:
// an address that merely names the page in its query or on another host is not it.
[[nodiscard]] bool IsAddressOfPage(std::string_view url, std::string_view page);

// After a request of HttpRequester: when it ended on the login host, reports the lost login to
// the session and gives true.
bool NoteLoginPageReply(Shell& shell);

}  // namespace rovanta
