#include "cookies/expire_cookies.h"

#include <string>

#include "cookies/domain_of_url.h"
#include "text/local_text.h"
#include "cookies/read_cookies.h"
#include "platform/cookie_store.h"

namespace rovanta {

namespace {
// A date in the past, written with one-digit fields, so that the store drops the cookie.
constexpr std::string_view kExpiryData = "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/;";
}  // namespace

void ExpireMarketplaceCookies(CookieStore& store, std::string_view cookieDomain) {
  const std::string data(kExpiryData);
  const std::string domainData = data + " domain=" + DomainOfUrl(cookieDomain);
  const std::string url = "http://" + std::string(cookieDomain);

  for (const std::string& pair : SplitLocal(ReadCookies(store, cookieDomain), ";")) {
    const std::string name = CookieNameOf(pair);
    store.SetCookie(url, name, data);
    store.SetCookie(url, name, domainData);
  }
}

}  // namespace rovanta
