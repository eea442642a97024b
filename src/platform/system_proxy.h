#pragma once
// The proxy the embedded browser uses for an address, for the tool's own requests: the system's
// settings as Qt reads them (on Linux the desktop's proxy settings, or http_proxy, https_proxy,
// all_proxy with no_proxy honoured). Loopback addresses ("localhost", "*.localhost", 127.0.0.0/8,
// ::1) always go direct, as in the browser, unless no_proxy holds the browser's "<-loopback>".
#include <QUrl>
#include <string>

namespace rovanta {

struct ProxyRoute {
  std::string proxy;  // curl's form, "http://host:port" or "socks5h://host:port"; empty: direct
  std::string user;   // empty: no proxy authentication
  std::string password;
};

[[nodiscard]] ProxyRoute SystemProxyFor(const QUrl& url);

}  // namespace rovanta
