#include "platform/endpoints.h"

#include <optional>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "text/ascii.h"

namespace rovanta {
namespace {

constexpr std::string_view kFileName = "endpoints.ini";
constexpr std::string_view kSectionEndpoints = "endpoints";
constexpr std::string_view kSectionTls = "tls";
constexpr std::string_view kSectionMarket = "market";

bool IsHostChar(char c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '.' || c == '-' || c == '_';
}

// A host name, optionally ":port" (1 to 65535). Anything else (a '/', '@', blank, query...) would
// change what the addresses built from it mean, so it is not taken.
bool IsHostSetting(std::string_view v, bool portAllowed) {
  size_t colon = v.find(':');
  std::string_view host = v.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    if (!IsHostChar(c)) return false;
  }
  if (colon == std::string_view::npos) return true;
  if (!portAllowed) return false;
  std::string_view port = v.substr(colon + 1);
  const std::optional<uint64_t> n = AsciiDigitsValue(port, 5);
  return n && *n >= 1 && *n <= 65535;
}

void Take(const std::string& path, std::string_view key, bool portAllowed, std::string& field) {
  std::string v = IniRead(path, kSectionEndpoints, key);
  if (!v.empty() && IsHostSetting(v, portAllowed)) field = std::move(v);
}

// "+HH:MM" or "-HH:MM" as minutes east of UTC, within the zones there are.
std::optional<int32_t> ReadUtcOffset(std::string_view v) {
  if (v.size() != 6 || (v[0] != '+' && v[0] != '-') || v[3] != ':') return std::nullopt;
  const std::optional<uint64_t> hours = AsciiDigitsValue(v.substr(1, 2), 2);
  const std::optional<uint64_t> minutes = AsciiDigitsValue(v.substr(4, 2), 2);
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  const int32_t total = static_cast<int32_t>(*hours * 60 + *minutes) * (v[0] == '-' ? -1 : 1);
  if (total < -12 * 60 || total > 14 * 60) return std::nullopt;
  return total;
}

}  // namespace

std::string HttpsAddress(std::string_view host, std::string_view path) {
  std::string url = "https://";
  url.append(host).append(path);
  return url;
}

std::string VerificationPageText(const Endpoints& e) { return e.security + "/query.htm"; }

Endpoints DefaultEndpoints() {
  Endpoints e;
  e.home = "i.taobao.com";
  e.login = "login.taobao.com";
  e.security = "sec.taobao.com";
  e.archive = "tradearchive.taobao.com";
  e.error = "err.taobao.com";
  e.trade = "trade.taobao.com";
  e.rating = "rate.taobao.com";
  e.avatar = "wwc.alicdn.com";
  e.cookieDomain = "taobao.com";
  return e;
}

Endpoints LoadEndpoints(const std::string& programDir) {
  Endpoints e = DefaultEndpoints();
  const std::string path = JoinPath(programDir, kFileName);

  Take(path, "home", true, e.home);
  Take(path, "login", true, e.login);
  Take(path, "security", true, e.security);
  Take(path, "archive", true, e.archive);
  Take(path, "error", true, e.error);
  Take(path, "trade", true, e.trade);
  Take(path, "rating", true, e.rating);
  Take(path, "avatar", true, e.avatar);
  Take(path, "cookie_domain", false, e.cookieDomain);

  if (auto offset = ReadUtcOffset(IniRead(path, kSectionMarket, "utc_offset"))) e.utcOffsetMinutes = *offset;

  std::string ca = IniRead(path, kSectionTls, "ca_file");
  if (!ca.empty()) {
    if (ca.front() != '/') ca = JoinPath(programDir, ca);
    e.caFile = std::move(ca);
  }
  return e;
}

}  // namespace rovanta
