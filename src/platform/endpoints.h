#pragma once
// Installation settings: the marketplace hosts, its cookie domain and an optional extra CA,
// read from endpoints.ini in the program directory.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/market_clock.h"

namespace rovanta {

struct Endpoints {
  // Each a host name, optionally with ":port".
  std::string home;
  std::string login;
  std::string security;
  std::string archive;
  std::string error;
  std::string trade;
  std::string rating;
  std::string avatar;
  std::string cookieDomain;  // bare two-label domain
  std::string caFile;        // PEM of an extra trusted CA, empty for none (absolute path)
  // The zone the marketplace writes its times in, minutes east of UTC.
  int32_t utcOffsetMinutes = kMarketUtcOffsetMinutes;
};

// The marketplace's list of sold items on the trade host; it is also what keeps a login warm.
inline constexpr std::string_view kSoldItemsPath = "/trade/itemlist/list_sold_items.htm";

// "https://" + host + path: a page on one of the hosts above. `path` starts with '/' (or is
// empty when `host` already carries it); neither is escaped or checked here.
[[nodiscard]] std::string HttpsAddress(std::string_view host, std::string_view path = {});

// What the address of the security check's verification page contains: security host +
// "/query.htm". The readers leave a browser that shows it to the seller.
[[nodiscard]] std::string VerificationPageText(const Endpoints& endpoints);

// Built-in defaults for the real marketplace.
[[nodiscard]] Endpoints DefaultEndpoints();

// [endpoints] home, login, security, archive, error, trade, rating, avatar, cookie_domain and
// [tls] ca_file of <programDir>/endpoints.ini; a missing file or key keeps its default, and so
// does a host value that is not a bare host name (letters, digits, '.', '-', '_') with an optional
// ":port", or a cookie_domain with a port. A relative ca_file is taken relative to programDir.
// [market] utc_offset ("+08:00", "-05:30": from -12:00 to +14:00) sets utcOffsetMinutes; any
// other value keeps UTC+8.
[[nodiscard]] Endpoints LoadEndpoints(const std::string& programDir);

}  // namespace rovanta
