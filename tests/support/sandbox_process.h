#pragma once
// Starts the marketplace sandbox (rovanta-sandbox) for one test, drives it through its control
// channel (its standard input) and reads its request log. The sandbox ends with this object.
//
//   auto sb = rovanta::test::SandboxProcess::Start();      // default seed, fresh state dir
//   ASSERT_TRUE(sb);
//   rovanta::Endpoints ep = sb->Endpoints();              // hosts with ports, cookie domain, CA
//   sb->SetFault(SandboxTarget::kDetail, "empty");
//   ... run the code under test ...
//   auto log = sb->RequestLog();                           // every request, bytes as received
#include <QJsonObject>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/endpoints.h"

namespace rovanta {
class CookieStore;
}

namespace rovanta::test {

// The marketplace's hosts as the sandbox names them: each is <label>.market.localhost.
// Every host but kError is served over HTTPS on Port(); kError is plain HTTP on HttpPort().
enum class SandboxHost { kHome, kLogin, kSecurity, kArchive, kError, kTrade, kRating, kAvatar };

// Requests a fault can be put on (see SetFault). A "host:path" text names any other page.
namespace SandboxTarget {
inline constexpr const char* kAvatar = "avatar";        // GET avatar /avatar/getAvatar.do
inline constexpr const char* kQuery = "query";          // POST trade /trade/itemlist/list_sold_items.htm
inline constexpr const char* kKeepAlive = "keepalive";  // GET  trade /trade/itemlist/list_sold_items.htm
inline constexpr const char* kDetail = "detail";        // GET  trade /trade/detail/trade_item_detail.htm
inline constexpr const char* kRatingForm = "form";      // GET  rate  /remarkBuyer.jhtml
inline constexpr const char* kRatingPost = "rate";      // POST rate  /remarkBuyer.jhtml
inline constexpr const char* kHome = "home";            // GET  www   /my_taobao.htm
inline constexpr const char* kLogin = "login";          // any  login /member/login.jhtml
}  // namespace SandboxTarget

// Fault kinds (SetFault's `kind`):
//   "empty"        200 with an empty body
//   "stall"        waits `ms` (default 120000) before the normal reply
//   "reset"        the connection is reset (TCP RST), no reply at all
//   "reset-after"  the page's handler runs (a rating post is recorded), then the connection is
//                  reset before any reply byte
//   "gzip-corrupt" the normal page gzip-compressed with bytes in the middle flipped
//   "gzip-truncated" the normal page gzip-compressed and cut off at half (Content-Length fits the
//                  cut stream: libcurl hands over what it could decode without an error)
//   "truncated"    the head announces the whole body, half of it is sent, the connection closes
//   "redirect-error" a 302 to the error page ("http://" + error host + "/error2.html")
//   "redirect-http" a 307 (or `status` when it is 301, 302, 303 or 308) to the same host, path
//                  and query on the plain-HTTP port (which answers 404 there)
//   "gzip-bomb"    `size` zero bytes (default 1 GiB) gzipped twice, "Content-Encoding: gzip, gzip";
//                  a few KiB on the wire
//   "forge-cookie" the normal page with "Set-Cookie: `field`=forged; Domain=market.localhost;
//                  Path=/; Secure" (`field` defaults to cookie2); meant for the plain error page
//   "expire-cookie" the same with "`field`=deleted; ...; Expires=" a date in the past, no Secure
//   "status"       the normal page with status `status` (default 500)
//   "error"        status 500 with a short error page instead of the normal one
//   "big"          the normal page with `size` bytes (default 5 MiB) of filler appended
//   "missing"      rating form only: the page without the field `field` (default needRateNum)
// Zero / empty values leave the sandbox's defaults. Set with the chained setters, e.g.
// SandboxFaultOptions().Ms(3000).Times(1) (designated initializers that leave out members
// trip -Wmissing-field-initializers).
struct SandboxFaultOptions {
  int ms = 0;          // stall
  long long size = 0;  // big, gzip-bomb
  int status = 0;      // status, redirect-http
  std::string field;   // missing, forge-cookie, expire-cookie
  int times = -1;      // how many requests the fault applies to; -1 for all
  int after = 0;       // requests of the target let through untouched before it applies

  SandboxFaultOptions& Ms(int v) { ms = v; return *this; }
  SandboxFaultOptions& Size(long long v) { size = v; return *this; }
  SandboxFaultOptions& Status(int v) { status = v; return *this; }
  SandboxFaultOptions& Field(std::string v) { field = std::move(v); return *this; }
  SandboxFaultOptions& Times(int v) { times = v; return *this; }
  SandboxFaultOptions& After(int v) { after = v; return *this; }
};

// One request as the sandbox received it.
struct SandboxRequest {
  int seq = 0;                 // 1-based, in order of arrival
  long long connection = 0;    // same number = same (kept-alive) connection
  std::string scheme;          // "https" or "http"
  std::string method;          // as sent ("GET", "POST", ...)
  std::string target;          // request target as sent (path and query)
  std::string host;            // Host header as sent ("trade.market.localhost:PORT")
  std::string hostLabel;       // "trade", "rate", ... (first label of the host name)
  std::string path;            // target before "?"
  std::string query;           // target after "?", undecoded; empty without "?"
  std::vector<std::pair<std::string, std::string>> headers;  // in order, exact bytes
  std::string body;            // exact bytes (chunked bodies de-chunked)
  std::vector<std::pair<std::string, std::string>> cookies;  // Cookie header pairs, in order

  // First header of that name (case-insensitive); empty text when there is none.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  std::vector<std::string> HeaderNames() const;
  // Value of the first cookie of that name; empty text when there is none.
  std::string Cookie(std::string_view name) const;
  bool HasCookie(std::string_view name) const;
};

class SandboxProcess {
 public:
  struct Options {
    std::string seedFile;              // empty: sandbox/seed/default.json
    std::vector<std::string> extraArgs;
  };

  // Starts the sandbox on free ports with a fresh state directory and waits (bounded) until it
  // serves. Returns nullptr, after a gtest failure naming the cause, when it does not start.
  static std::unique_ptr<SandboxProcess> Start(std::string seedFile = {});
  static std::unique_ptr<SandboxProcess> Start(const Options& options);
  ~SandboxProcess();  // ends the sandbox and removes its state directory
  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  int Port() const { return port_; }          // HTTPS, every host but the error host
  int HttpPort() const { return httpPort_; }  // plain HTTP, the error host
  const std::string& StateDir() const { return stateDir_; }
  std::string CaFile() const;          // StateDir()/ca.pem
  std::string EndpointsIni() const;    // StateDir()/endpoints.ini
  std::string RequestLogFile() const;  // StateDir()/requests.jsonl
  // The endpoint settings of endpoints.ini: hosts with ports, "market.localhost", the CA file.
  rovanta::Endpoints Endpoints() const;

  std::string HostName(SandboxHost host) const;  // "trade.market.localhost"
  std::string Host(SandboxHost host) const;      // "trade.market.localhost:PORT"
  // "https://" (or "http://" for kError) + Host(host) + pathAndQuery.
  std::string Url(SandboxHost host, std::string_view pathAndQuery = "/") const;
  // curl's --resolve arguments for every host, for clients that do not map *.localhost.
  std::vector<std::string> ResolveEntries() const;

  // Seed facts (UTF-8): the seller's account name, numeric id, password; the code the
  // security-check page asks for. The password is a test fixture of the seed file.
  std::string SellerNick() const;
  std::string SellerUserId() const;
  std::string Password() const;
  std::string SecurityCode() const;

  // Every request received so far (the admin channel is not logged), oldest first.
  std::vector<SandboxRequest> RequestLog() const;
  // Requests whose host label and path are these (e.g. "rate", "/remarkBuyer.jhtml").
  std::vector<SandboxRequest> RequestsTo(std::string_view hostLabel, std::string_view path) const;
  void ClearLog();

  // Faults: the next requests to `target` misbehave as `kind` says (see above). One fault per
  // target; a new one replaces the old. Returns false when the sandbox refused it.
  bool SetFault(std::string_view target, std::string_view kind, const SandboxFaultOptions& options = {});
  void ClearFault(std::string_view target);
  void ClearFaults();

  // Forgets every login session: the next request with the old cookies is logged out.
  void ForgetSessions();
  // Back to the seed: sessions, ratings, the passed security check, faults and the log.
  void Reset();
  // Marks the security check as passed (as if the seller had typed the code).
  void PassSecurityCheck();
  // Logs the seller in as the login form would and returns the Set-Cookie values it issues
  // ("name=value; Domain=...; ..."), for tests that want a session without a browser.
  std::vector<std::string> LogIn();
  // The same, with the cookies stored in `store` as a reply from the login host would.
  void LogInto(CookieStore& store);

  // The sandbox's state as JSON: "orders" (array of {order, list, sellerRated, buyerRated,
  // parentTradeId, items}), "ratings" (array of {order, items:[{id, score, content}]}),
  // "sessions" (count), "securityPassed" (bool).
  QJsonObject State() const;
  // Order numbers the seller has rated through the rating post, in the order they were rated.
  std::vector<std::string> RatedOrders() const;

  // A raw control command; returns the sandbox's one-line answer ("ok ...", "error ...").
  std::string Command(std::string_view line) const;

 private:
  SandboxProcess() = default;
  bool Launch(const Options& options, std::string& error);

  int pid_ = -1;
  int toChild_ = -1;    // the sandbox's stdin: control commands
  int fromChild_ = -1;  // the sandbox's stdout: "port=", "http_port=", then one line per command
  mutable std::string pending_;  // stdout bytes read but not yet consumed
  int port_ = 0;
  int httpPort_ = 0;
  std::string stateDir_;
  std::map<std::string, std::string> seed_;  // answers of the "seed" command
};

}  // namespace rovanta::test
