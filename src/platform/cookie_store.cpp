#include "platform/cookie_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkCookieJar>
#include <QString>
#include <deque>
#include <optional>

#include "platform/thread_owner.h"

namespace rovanta {

namespace {

// The reads hand their text to a buffer of this size, terminating zero included.
constexpr std::size_t kReadBufferSize = 3000;

// How many of our own changes may wait for the peer's echo. A peer that drops a cookie never
// echoes it; the oldest entries go so that the list stays small.
constexpr std::size_t kMaxPendingEchoes = 512;

// Exposes the protected parts of QNetworkCookieJar that a store needs: the whole list and the
// domain check for cookies received from an address.
class Jar : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::allCookies;
  using QNetworkCookieJar::validateCookie;
};

bool SameIdentity(const QNetworkCookie& a, const QNetworkCookie& b) {
  return a.hasSameIdentifier(b);
}

// What the peer's echo keeps of a cookie; its expiry may come back rounded.
bool SameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
  return a.hasSameIdentifier(b) && a.value() == b.value();
}

bool IsDeletion(const QNetworkCookie& c) {
  return !c.isSessionCookie() && c.expirationDate() < QDateTime::currentDateTimeUtc();
}

// Domain of a cookie without its leading dot, lower case.
QString BareDomain(const QNetworkCookie& c) {
  QString d = c.domain().toLower();
  while (d.startsWith(QLatin1Char('.'))) d.remove(0, 1);
  return d;
}

bool DomainsOverlap(const QString& a, const QString& b) {
  return a == b || a.endsWith(QLatin1Char('.') + b) || b.endsWith(QLatin1Char('.') + a);
}

bool PathWithin(const QString& path, const QString& prefix) {
  if (!path.startsWith(prefix)) return false;
  return path.size() == prefix.size() || prefix.endsWith(QLatin1Char('/')) ||
         path.at(prefix.size()) == QLatin1Char('/');
}

QUrl UrlOf(std::string_view url) {
  return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
}

}  // namespace

struct CookieStore::Impl {
  ThreadOwner owner;
  Jar jar;
  Listener listener;
  std::deque<QNetworkCookie> pendingAdded;    // reported added, peer's echo not seen yet
  std::deque<QNetworkCookie> pendingRemoved;  // reported removed, peer's echo not seen yet

  std::optional<QNetworkCookie> Find(const QNetworkCookie& c) const {
    for (const QNetworkCookie& have : jar.allCookies()) {
      if (SameIdentity(have, c)) return have;
    }
    return std::nullopt;
  }

  static void Remember(std::deque<QNetworkCookie>& list, const QNetworkCookie& c) {
    list.push_back(c);
    while (list.size() > kMaxPendingEchoes) list.pop_front();
  }

  static bool Consume(std::deque<QNetworkCookie>& list, const QNetworkCookie& c) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (SameCookie(*it, c)) {
        list.erase(it);
        return true;
      }
    }
    return false;
  }

  // Puts a normalised cookie into the jar (or removes its namesake when it has expired) and, for
  // our own callers' changes, tells the listener. Returns whether the cookie was accepted.
  bool Apply(const QNetworkCookie& c, bool report) {
    std::optional<QNetworkCookie> old = Find(c);
    if (IsDeletion(c)) {
      if (!old) return true;
      jar.deleteCookie(*old);
      if (report) {
        Remember(pendingRemoved, *old);
        if (listener.removed) listener.removed(*old);
      }
      return true;
    }
    jar.insertCookie(c);  // replaces a cookie of the same name, domain and path
    if (report && !(old && *old == c && old->isHttpOnly() == c.isHttpOnly())) {
      Remember(pendingAdded, c);
      if (listener.added) listener.added(c);
    }
    return true;
  }

  // Cookie-header text of the cookies the jar sends to `url`.
  std::string HeaderFor(const QUrl& url, bool withHttpOnly) const {
    std::string out;
    if (!url.isValid() || url.host().isEmpty()) return out;
    for (const QNetworkCookie& c : jar.cookiesForUrl(url)) {
      if (c.isHttpOnly() && !withHttpOnly) continue;
      if (!out.empty()) out += "; ";
      out += c.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
    }
    return out;
  }

  bool Read(std::string_view url, bool withHttpOnly, std::string& out) const {
    out.clear();
    std::string text = HeaderFor(UrlOf(url), withHttpOnly);
    if (text.empty() || text.size() + 1 > kReadBufferSize) return false;
    out = std::move(text);
    return true;
  }

  // As browsers do: an address without TLS may not set a Secure cookie, nor set or expire a
  // cookie that would stand in for a Secure one of the same name (overlapping domain, path at or
  // below it). Otherwise a forged plain-http reply could swap the session on the next https hop.
  bool ShadowsSecure(const QNetworkCookie& c) const {
    const QString domain = BareDomain(c);
    for (const QNetworkCookie& have : jar.allCookies()) {
      if (have.isSecure() && have.name() == c.name() && DomainsOverlap(BareDomain(have), domain) &&
          PathWithin(c.path(), have.path())) {
        return true;
      }
    }
    return false;
  }

  // Cookies that a reply from `url` (or a script of its page) sets, after the jar's own checks.
  bool StoreFrom(const QUrl& url, const QByteArray& setCookie) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const bool overTls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    bool any = false;
    for (QNetworkCookie c : QNetworkCookie::parseCookies(setCookie)) {
      c.normalize(url);
      if (!jar.validateCookie(c, url)) continue;
      if (!overTls && (c.isSecure() || ShadowsSecure(c))) continue;
      any = Apply(c, /*report=*/true) || any;
    }
    return any;
  }
};

CookieStore::CookieStore() : impl_(std::make_unique<Impl>()) {}
CookieStore::~CookieStore() = default;

bool CookieStore::GetCookies(std::string_view url, std::string& out) const {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  return impl_->Read(url, /*withHttpOnly=*/false, out);
}

bool CookieStore::GetCookiesWithHttpOnly(std::string_view url, std::string& out) const {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  return impl_->Read(url, /*withHttpOnly=*/true, out);
}

bool CookieStore::SetCookie(std::string_view url, std::string_view name, std::string_view data) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  QByteArray line;
  if (!name.empty()) {
    line.append(name.data(), static_cast<qsizetype>(name.size()));
    line.append('=');
  }
  line.append(data.data(), static_cast<qsizetype>(data.size()));
  // One cookie per call: a line break would smuggle in a second one.
  if (line.contains('\n') || line.contains('\r')) return false;
  return impl_->StoreFrom(UrlOf(url), line);
}

std::string CookieStore::CookieHeaderFor(const QUrl& url) const {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  return impl_->HeaderFor(url, /*withHttpOnly=*/true);
}

void CookieStore::StoreFromResponse(const QUrl& url, const std::string& setCookieHeaderValue) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  // One header value is one cookie; Qt would read a line break inside it as a second header.
  QByteArray value = QByteArray::fromStdString(setCookieHeaderValue);
  value.replace('\r', ' ').replace('\n', ' ');
  impl_->StoreFrom(url, value);
}

void CookieStore::SetListener(Listener listener) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  impl_->listener = std::move(listener);
  impl_->pendingAdded.clear();
  impl_->pendingRemoved.clear();
}

void CookieStore::PeerAdded(const QNetworkCookie& cookie) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  if (cookie.name().isEmpty() || cookie.domain().isEmpty()) return;
  if (Impl::Consume(impl_->pendingAdded, cookie)) return;  // our own echo
  QNetworkCookie c = cookie;
  if (c.path().isEmpty()) c.setPath(QStringLiteral("/"));
  std::optional<QNetworkCookie> old = impl_->Find(c);
  if (old && *old == c && old->isHttpOnly() == c.isHttpOnly()) return;
  impl_->Apply(c, /*report=*/false);
}

void CookieStore::PeerRemoved(const QNetworkCookie& cookie) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  if (Impl::Consume(impl_->pendingRemoved, cookie)) return;  // our own echo
  QNetworkCookie c = cookie;
  if (c.path().isEmpty()) c.setPath(QStringLiteral("/"));
  std::optional<QNetworkCookie> old = impl_->Find(c);
  // A peer reports the cookie it overwrote as removed: only that very value goes.
  if (old && old->value() == c.value()) impl_->jar.deleteCookie(*old);
}

QList<QNetworkCookie> CookieStore::AllCookies() const {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the cookie store");
  return impl_->jar.allCookies();
}

}  // namespace rovanta
