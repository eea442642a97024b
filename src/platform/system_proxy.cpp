#include "platform/system_proxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QStringList>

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

}  // namespace

ProxyRoute SystemProxyFor(const QUrl& url) {
  ProxyRoute route;
  if (!url.isValid() || url.host().isEmpty()) return route;
  if (IsLoopback(url.host()) && !LoopbackMayBeProxied()) return route;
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
