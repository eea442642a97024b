#include "app/cookie_sync.h"

#include <QWebEngineCookieStore>

#include "platform/cookie_store.h"

namespace rovanta {

namespace {

// The address a cookie belongs to, for the browser's setCookie: a host-only cookie is set from
// its host without a domain attribute, so that it stays host-only there too.
QUrl OriginOf(const QNetworkCookie& cookie) {
  QString host = cookie.domain();
  if (host.startsWith(QLatin1Char('.'))) host.remove(0, 1);
  QUrl url;
  url.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
  url.setHost(host);
  url.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
  return url;
}

QNetworkCookie ForBrowser(const QNetworkCookie& cookie) {
  QNetworkCookie copy = cookie;
  if (!cookie.domain().startsWith(QLatin1Char('.'))) copy.setDomain(QString());
  return copy;
}

}  // namespace

CookieSync::CookieSync(CookieStore& store, QWebEngineCookieStore& browser, QObject* parent)
    : QObject(parent), store_(store), browser_(&browser) {
  connect(&browser, &QWebEngineCookieStore::cookieAdded, this, &CookieSync::OnBrowserAdded);
  connect(&browser, &QWebEngineCookieStore::cookieRemoved, this, &CookieSync::OnBrowserRemoved);
  CookieStore::Listener listener;
  listener.added = [this](const QNetworkCookie& c) { OnStoreAdded(c); };
  listener.removed = [this](const QNetworkCookie& c) { OnStoreRemoved(c); };
  store_.SetListener(std::move(listener));
}

CookieSync::~CookieSync() { store_.SetListener({}); }

QString CookieSync::Key(const QNetworkCookie& cookie) {
  // A domain cookie (".example.com") and a host-only one ("example.com") are different cookies.
  return QString::fromLatin1(cookie.name()) + QLatin1Char('\n') + cookie.domain().toLower() + QLatin1Char('\n') +
         (cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
}

void CookieSync::OnBrowserAdded(const QNetworkCookie& cookie) {
  reported_.insert(Key(cookie), cookie);
  store_.PeerAdded(cookie);
}

void CookieSync::OnBrowserRemoved(const QNetworkCookie& cookie) {
  auto it = reported_.find(Key(cookie));
  if (it != reported_.end() && it->value() == cookie.value()) reported_.erase(it);
  store_.PeerRemoved(cookie);
}

void CookieSync::OnStoreAdded(const QNetworkCookie& cookie) {
  if (!browser_) return;
  browser_->setCookie(ForBrowser(cookie), OriginOf(cookie));
}

void CookieSync::OnStoreRemoved(const QNetworkCookie& cookie) {
  if (!browser_) return;
  auto it = reported_.find(Key(cookie));
  if (it != reported_.end()) {
    browser_->deleteCookie(*it);
    return;
  }
  browser_->deleteCookie(ForBrowser(cookie), OriginOf(cookie));
}

}  // namespace rovanta
