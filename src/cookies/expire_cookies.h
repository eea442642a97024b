#pragma once
#include <string_view>

namespace rovanta {

class CookieStore;

// Logout: expires, for path "/", every cookie ReadCookies finds for the marketplace cookie
// domain, each name twice: once without a domain attribute, then with the domain's own.
void ExpireMarketplaceCookies(CookieStore& store, std::string_view cookieDomain);

}  // namespace rovanta
