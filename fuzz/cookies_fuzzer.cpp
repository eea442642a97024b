// Cookies as servers set them (Set-Cookie values, expiring writes) and the reads built on the
// store: the two Cookie-header reads and ReadCookies' cleaned list with its pair names.
#include <cstdint>
#include <set>
#include <string>

#include "cookies/expire_cookies.h"
#include "cookies/read_cookies.h"
#include "fuzz_support.h"
#include "platform/cookie_store.h"

namespace {

constexpr size_t kReadBuffer = 3000;

void CheckHeaderRead(bool ok, const std::string& out) {
  if (!ok) {
    FUZZ_CHECK(out.empty());
  } else {
    FUZZ_CHECK(!out.empty() && out.size() + 1 <= kReadBuffer);
  }
}

void CheckList(const std::string& list) {
  if (list.empty()) return;
  // A byte of 0x81 or above takes the next byte along as one character, so the pieces between
  // "; " are the pairs only in a list of single-byte characters.
  bool singleBytes = true;
  for (char c : list) singleBytes = singleBytes && static_cast<unsigned char>(c) < 0x81;
  std::set<std::string> seen;
  size_t start = 0;
  while (true) {
    const size_t sep = list.find("; ", start);
    const std::string pair = list.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    FUZZ_CHECK(!(pair.size() >= 8 && pair.compare(pair.size() - 8, 8, "=deleted") == 0));
    if (singleBytes) {
      FUZZ_CHECK(pair.find(' ') == std::string::npos);
      FUZZ_CHECK(seen.insert(pair).second);
    }
    (void)rovanta::CookieNameOf(pair);
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = rovanta::fuzz::Split(rovanta::fuzz::AsView(data, size), 8);
  static const char* const kUrls[] = {"https://www.market.localhost/", "http://market.localhost/a/b",
                                      "https://trade.market.localhost:8443/x?y=1", "http://other.localhost/"};
  rovanta::CookieStore store;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string_view p = parts[i];
    const char* url = kUrls[(p.empty() ? i : static_cast<unsigned char>(p[0])) % 4];
    if (i % 3 == 2) {
      // The expiring write's shape: a name, then Set-Cookie style data.
      const size_t eq = p.find('=');
      store.SetCookie(url, eq == std::string_view::npos ? std::string_view{} : p.substr(0, eq),
                      eq == std::string_view::npos ? p : p.substr(eq + 1));
    } else {
      store.StoreFromResponse(QUrl(QString::fromUtf8(url)), std::string(p));
    }
  }
  const std::string_view domain = parts.back().empty() ? std::string_view("market.localhost") : parts.back();

  for (const char* url : kUrls) {
    std::string a, b;
    CheckHeaderRead(store.GetCookies(url, a), a);
    CheckHeaderRead(store.GetCookiesWithHttpOnly(url, b), b);
    (void)store.CookieHeaderFor(QUrl(QString::fromUtf8(url)));
  }
  std::string a;
  CheckHeaderRead(store.GetCookies(std::string("http://") + std::string(domain), a), a);

  CheckList(rovanta::ReadCookies(store, domain));
  CheckList(rovanta::ReadCookies(store, "market.localhost"));
  rovanta::ExpireMarketplaceCookies(store, "market.localhost");
  CheckList(rovanta::ReadCookies(store, "market.localhost"));
  return 0;
}
