#include "platform/http_redirects.h"

#include <utility>

namespace rovanta {

namespace {

bool IsHttps(const QUrl& u) { return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

// Scheme, host and port: a caller's Host header belongs to the address it was set for.
QString AuthorityOf(const QUrl& u) {
  return u.scheme().toLower() + QLatin1Char('|') + u.host().toLower() + QLatin1Char('|') +
         QString::number(u.port(IsHttps(u) ? 443 : 80));
}

}  // namespace

QUrl ToQUrl(const std::string& url) { return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))); }

bool IsRedirect(long status, const char* location) {
  return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && location &&
         *location;
}

RedirectChain::RedirectChain(std::string url, std::string method, bool withBody)
    : hop_{std::move(url), std::move(method), withBody, false}, firstAuthority_(AuthorityOf(ToQUrl(hop_.url))) {}

RedirectStep RedirectChain::Follow(long status, std::string_view location) {
  if (followed_ + 1 > kMaxRedirects) return RedirectStep::kTooMany;
  const std::string target(location);
  // Leaving TLS would put the session cookies, and a 307's body, on the wire in clear.
  if (IsHttps(ToQUrl(hop_.url)) && !IsHttps(ToQUrl(target))) return RedirectStep::kDowngrade;
  hop_.url = target;
  // As browsers do: 303 always, and 301/302 after a POST, continue as GET without the body.
  if (status == 303 ? hop_.method != "HEAD" : (status != 307 && status != 308 && hop_.method == "POST")) {
    hop_.method = "GET";
    hop_.withBody = false;
  }
  hop_.dropHost = AuthorityOf(ToQUrl(hop_.url)) != firstAuthority_;
  ++followed_;
  return RedirectStep::kFollow;
}

}  // namespace rovanta
