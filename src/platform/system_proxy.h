#pragma once
// The proxy the embedded browser uses for an address, for the tool's own requests. On a desktop
// with proxy settings of its own (GNOME, KDE and their kin) those settings as Qt reads them;
// elsewhere the environment read the browser's way: all_proxy, else http_proxy or https_proxy by
// the address's scheme, else SOCKS_SERVER, each also in upper case; a value's scheme (https://,
// socks4://, none) is dropped and it names an HTTP proxy, port 80 by default (socks5:// and
// socks5h:// stay a SOCKS5 proxy); no_proxy entries match host-name suffixes, ports, IP addresses
// and ranges. Loopback addresses ("localhost", "*.localhost", 127.0.0.0/8, ::1) always go direct,
// as in the browser, unless no_proxy holds the browser's "<-loopback>".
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
