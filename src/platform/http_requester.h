#pragma once
// The tool's own requests, one at a time, as the engine's handlers expect them: Open, SetRequestHeader, Send,
// ResponseBody; synchronous, one reused libcurl handle, cookies from the shared CookieStore.
#include <memory>
#include <string>
#include <string_view>

namespace rovanta {

class CookieStore;
class DiagnosticLog;
class ReplyWaiter;

// Why the last Send gave an empty reply; kNone after a Send that got its reply.
enum class HttpFailure {
  kNone,
  kConnect,           // no connection, or it was lost before the reply was whole
  kTimeout,           // a connect or total time-out ran out
  kTls,               // handshake failed or the peer's certificate did not verify
  kTooManyRedirects,  // more hops than a browser follows
  kDowngrade,         // a redirect from https to plain http
  kContentCoding,     // an unknown, corrupt or cut-off content coding
  kTooLarge,          // the raw or decoded body passed its cap
  kRefusedAddress,    // not a request that can be made (scheme, verb, address, async)
  kStatus,            // the answer was not a usable HTTP reply (also a proxy's refusal)
  kOther,
};

// Short ASCII name for logs ("time-out", "connect", "tls", ...).
[[nodiscard]] std::string_view HttpFailureName(HttpFailure failure);

// Sent when the caller names no agent: the desktop browser the marketplace's pages expect.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";

// The UI thread waits for a request at most totalTimeoutMs: that bounds one Send with all its
// redirect hops; connectTimeoutMs bounds each connection set-up (DNS, TCP, TLS) within it.
struct HttpOptions {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  std::string extraCaFile;  // PEM trusted in addition to the system's CAs; empty for none
  // Gets one line per Send (diagnostic_log.h); null for none. Must outlive the requester.
  DiagnosticLog* log = nullptr;
};

// What goes on the wire: HTTP/1.1; the caller's headers in the order set, each once, except
// Cookie (always from the CookieStore, at every redirect hop) and Content-Length (always the byte
// count of the UTF-8 body); "Accept-Encoding: gzip, deflate" and an IE 11 User-Agent unless the
// caller sets them; no "Expect". Redirects (301, 302, 303, 307, 308; at most 20) are followed,
// a 303, or a 301/302 after a POST, continuing as GET without the body; a caller's Host header
// is dropped on hops to another host; a redirect from https to plain http ends the request as a
// failure. Replies are decoded by their Content-Encoding (gzip, deflate; at most two codings);
// an unknown, corrupt or cut-off coding is a failure, and so is a body past kMaxBodyBytes
// (32 MiB, content_decoding.h) as received or after any decoding step: the transfer stops there.
// Each hop goes through the proxy the browser uses for its address (system_proxy.h), loopback
// addresses directly; https through a proxy is a tunnel with the same TLS checks, and the proxy's
// answer to CONNECT never sets a cookie (only each hop's final response head does). TLS peers are
// always verified, host names against subjectAltName only, and an anchor from extraCaFile only
// when it is a CA certificate (certificate_checks.h).

class HttpRequester {
 public:
  HttpRequester(CookieStore& cookies, HttpOptions options = {});
  ~HttpRequester();
  HttpRequester(const HttpRequester&) = delete;
  HttpRequester& operator=(const HttpRequester&) = delete;

  // Verb as passed ("get", "POST"); a fresh Open discards the previous request and reply.
  // Only synchronous requests are supported; async == true makes the request fail.
  void Open(std::string_view verb, std::string_view url, bool async = false);
  void SetRequestHeader(std::string_view name, std::string_view value);
  // The request just opened goes out on a connection of its own, never a kept-alive one: curl
  // sends a request again, unasked, when a reused connection dies before the first reply byte,
  // which must never happen to a post the server may have acted on. Open clears it.
  void UseFreshConnection();
  // The body is a local (code page 936) text and goes out as UTF-8.
  void Send(std::string_view body = {});
  // Entity body after gzip/deflate decoding, no charset conversion; empty after a failure.
  [[nodiscard]] const std::string& ResponseBody() const;
  // The address the last Send ended on: its own, or the last redirect target it went on to
  // (also when that hop failed). Empty before any Send since the last Open.
  [[nodiscard]] const std::string& FinalUrl() const;
  // The Date header of the last response head the last Send got (the server's clock), as
  // written; empty without one.
  [[nodiscard]] const std::string& ResponseDate() const;

  // Why the last Send failed, and a short English text about it (never a cookie, a body or a
  // password); kNone and empty before any Send and after one that succeeded. Open resets both.
  [[nodiscard]] HttpFailure LastFailure() const;
  [[nodiscard]] const std::string& LastFailureDetail() const;

  // How Send spends the transfer: null (the default) performs it on the calling thread; a
  // waiter has it run on a worker thread while the waiter occupies the caller. While a Send
  // waits, calls made on this object from inside the wait do nothing (a nested Send fails). A
  // waiter that cancels the transfer ends it at once; the Send then fails (kOther).
  void SetWaiter(std::shared_ptr<ReplyWaiter> waiter);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rovanta
