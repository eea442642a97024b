#include "platform/system_proxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <optional>

namespace rovanta {

namespace {

bool IsLoopback(const QString& host) {
  const QString h = host.toLower();
  if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost"))) return true;
  const QHostAddress address(h);
  return !address.isNull() && address.isLoopback();
}

// The browser's way of saying that loopback addresses may go through the proxy too.
bool LoopbackMayBeProxied() {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const QStringList entries = qEnvironmentVariable(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
      if (entry.trimmed() == QLatin1String("<-loopback>")) return true;
    }
  }
  return false;
}

// A variable as the browser reads it: the name as given, else the same name in upper case.
std::optional<QString> Env(const char* lowerName) {
  if (const char* v = std::getenv(lowerName)) return QString::fromLocal8Bit(v);
  const QByteArray upper = QByteArray(lowerName).toUpper();
  if (const char* v = std::getenv(upper.constData())) return QString::fromLocal8Bit(v);
  return std::nullopt;
}

// Desktops whose own proxy settings the browser reads instead of the environment.
bool DesktopHasProxySettings() {
  const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  if (!current.isEmpty()) {
    for (const QString& name : current.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      const QString n = name.trimmed();
      if (n == QLatin1String("Unity") || n == QLatin1String("GNOME") || n == QLatin1String("X-Cinnamon") ||
          n == QLatin1String("Deepin") || n == QLatin1String("Pantheon") || n == QLatin1String("UKUI") ||
          n == QLatin1String("KDE")) {
        return true;
      }
      if (n == QLatin1String("XFCE") || n == QLatin1String("LXQt")) return false;
    }
  }
  const QString session = qEnvironmentVariable("DESKTOP_SESSION").toLower();
  if (session.contains(QLatin1String("gnome")) || session.contains(QLatin1String("kde")) ||
      session == QLatin1String("ubuntu") || session == QLatin1String("cinnamon")) {
    return true;
  }
  return qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID") || qEnvironmentVariableIsSet("KDE_FULL_SESSION");
}

// One proxy variable's value as the browser takes it: any scheme in front is dropped (https://,
// socks4://, or none at all are read as an HTTP proxy), and so is a path after the port; the
// port is 80 when left out. Credentials before "@" are kept for the proxy's authentication.
// socks5:// and socks5h:// are the exception, kept as the SOCKS5 proxy they have always been here.
std::optional<ProxyRoute> RouteFromValue(QString value, const char* socksScheme = nullptr, int defaultPort = 80) {
  value = value.trimmed();
  if (value.isEmpty()) return std::nullopt;
  const char* scheme = socksScheme ? socksScheme : "http://";
  const qsizetype schemeEnd = value.indexOf(QLatin1String("://"));
  if (schemeEnd >= 0) {
    const QString named = value.left(schemeEnd).toLower();
    if (named == QLatin1String("socks5") || named == QLatin1String("socks5h")) {
      scheme = "socks5h://";
      defaultPort = 1080;
    } else if (socksScheme && named == QLatin1String("socks4")) {
      scheme = "socks4://";
    }
    value = value.mid(schemeEnd + 3);
  }
  const qsizetype slash = value.indexOf(QLatin1Char('/'));
  if (slash >= 0) value.truncate(slash);
  ProxyRoute route;
  const qsizetype at = value.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) {
    const QString credentials = value.left(at);
    value = value.mid(at + 1);
    const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
    route.user = QUrl::fromPercentEncoding(credentials.left(colon).toUtf8()).toStdString();
    if (colon >= 0) route.password = QUrl::fromPercentEncoding(credentials.mid(colon + 1).toUtf8()).toStdString();
  }
  QString host = value;
  int port = defaultPort;
  const qsizetype portColon = value.lastIndexOf(QLatin1Char(':'));
  const qsizetype bracket = value.lastIndexOf(QLatin1Char(']'));
  if (portColon >= 0 && portColon > bracket && (bracket >= 0 || value.count(QLatin1Char(':')) == 1)) {
    bool ok = false;
    port = value.mid(portColon + 1).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) return std::nullopt;
    host = value.left(portColon);
  }
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  if (host.isEmpty() || host.contains(QLatin1Char(' '))) return std::nullopt;
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');  // IPv6
  route.proxy = scheme + host.toStdString() + ":" + std::to_string(port);
  return route;
}

// `pattern` with "*" for any run of characters, against all of `text`.
bool WildcardMatches(QStringView pattern, QStringView text) {
  qsizetype p = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

// Whether one no_proxy entry, read the browser's way, exempts the address: a host name matches as
// a suffix ("example.com" also matches "www.example.com", "*" matches every host), with an
// optional port and scheme; an IP address or range ("10.0.0.0/8") matches addresses in it;
// "<local>" matches names without a dot.
bool BypassedBy(QString rule, const QUrl& url) {
  rule = rule.trimmed().toLower();
  if (rule.isEmpty() || rule == QLatin1String("<-loopback>")) return false;
  const QString host = url.host().toLower();
  const QHostAddress address(host);
  if (rule == QLatin1String("<local>")) return address.isNull() && !host.contains(QLatin1Char('.'));
  const qsizetype schemeEnd = rule.indexOf(QLatin1String("://"));
  if (schemeEnd >= 0) {
    if (rule.left(schemeEnd) != url.scheme().toLower()) return false;
    rule = rule.mid(schemeEnd + 3);
  }
  if (rule.contains(QLatin1Char('/'))) {
    const auto subnet = QHostAddress::parseSubnet(rule);
    return !address.isNull() && subnet.first.protocol() != QAbstractSocket::UnknownNetworkLayerProtocol &&
           address.isInSubnet(subnet);
  }
  int port = -1;
  const qsizetype portColon = rule.lastIndexOf(QLatin1Char(':'));
  const qsizetype bracket = rule.lastIndexOf(QLatin1Char(']'));
  if (portColon >= 0 && portColon > bracket && (bracket >= 0 || rule.count(QLatin1Char(':')) == 1)) {
    bool ok = false;
    port = rule.mid(portColon + 1).toInt(&ok);
    if (!ok) return false;
    rule.truncate(portColon);
  }
  if (port >= 0 && port != url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80)) {
    return false;
  }
  if (rule.startsWith(QLatin1Char('[')) && rule.endsWith(QLatin1Char(']'))) rule = rule.mid(1, rule.size() - 2);
  const QHostAddress ruleAddress(rule);
  if (!ruleAddress.isNull()) return !address.isNull() && address.isEqual(ruleAddress);
  if (!rule.startsWith(QLatin1Char('*'))) rule.prepend(QLatin1Char('*'));
  return WildcardMatches(rule, host);
}

// The environment as the browser reads it where no desktop settings apply: all_proxy for every
// address, else http_proxy for http and https_proxy for https addresses (no fallback from one to
// the other), else SOCKS_SERVER (SOCKS_VERSION=4 for SOCKS4); each also in upper case.
ProxyRoute EnvironmentProxyFor(const QUrl& url) {
  std::optional<ProxyRoute> route;
  if (const auto all = Env("all_proxy")) route = RouteFromValue(*all);
  if (!route) {
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool http = url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const std::optional<QString> forScheme = https ? Env("https_proxy") : http ? Env("http_proxy") : std::nullopt;
    if (forScheme) route = RouteFromValue(*forScheme);
    const bool anySchemeSet = [] {
      for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy"}) {
        const auto v = Env(name);
        if (v && RouteFromValue(*v)) return true;
      }
      return false;
    }();
    if (!route && !anySchemeSet) {
      if (const auto socks = Env("SOCKS_SERVER")) {
        const bool four = qEnvironmentVariable("SOCKS_VERSION") == QLatin1String("4");
        route = RouteFromValue(*socks, four ? "socks4://" : "socks5h://", 1080);
      }
    }
  }
  if (!route) return {};
  if (const auto noProxy = Env("no_proxy")) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& rule : noProxy->split(separators, Qt::SkipEmptyParts)) {
      if (BypassedBy(rule, url)) return {};
    }
  }
  return *route;
}

}  // namespace

ProxyRoute SystemProxyFor(const QUrl& url) {
  ProxyRoute route;
  if (!url.isValid() || url.host().isEmpty()) return route;
  if (IsLoopback(url.host()) && !LoopbackMayBeProxied()) return route;
  if (!DesktopHasProxySettings()) return EnvironmentProxyFor(url);
  // The first entry is the one to use; Qt ends the list with "no proxy" as the fallback.
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  if (proxies.isEmpty()) return route;
  const QNetworkProxy& p = proxies.first();
  const char* scheme = nullptr;
  switch (p.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
      scheme = "http://";
      break;
    case QNetworkProxy::Socks5Proxy:
      scheme = "socks5h://";  // names resolved by the proxy, as the browser does
      break;
    default:
      return route;  // no proxy, or one that cannot carry HTTP
  }
  if (p.hostName().isEmpty() || p.port() == 0) return route;
  QString host = p.hostName();
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');  // IPv6
  route.proxy = scheme + host.toStdString() + ":" + std::to_string(p.port());
  route.user = p.user().toStdString();
  route.password = p.password().toStdString();
  return route;
}

}  // namespace rovanta
