#include "platform/http_requester.h"

#include <curl/curl.h>

#include <QUrl>
#include <chrono>
#include <new>
#include <utility>
#include <vector>

#include "platform/content_decoding.h"
#include "platform/cookie_store.h"
#include "platform/diagnostic_log.h"
#include "platform/http_connection.h"
#include "platform/http_redirects.h"
#include "platform/http_reply.h"
#include "platform/reply_waiter.h"
#include "platform/thread_owner.h"
#include "text/ascii.h"
#include "text/charset.h"

namespace rovanta {

namespace {

// Advertised when the caller sets no Accept-Encoding; replies are decoded whatever they use.
constexpr const char* kAcceptEncoding = "Accept-Encoding: gzip, deflate";

// A header name is an HTTP token; a value holds no line break or zero byte, so that nothing a
// caller passes can start a second header or a second request.
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7F || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' ||
        c == ';' || c == '<' || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' ||
        c == '\\' || c == ']' || c == '{' || c == '}' || c == '"') {
      return false;
    }
  }
  return true;
}

bool IsHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool Append(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  list.release();
  list.reset(next);
  return true;
}

long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

std::string CapText() { return std::to_string(kMaxBodyBytes >> 20) + " MiB"; }

HttpFailure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kTimeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::kConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return HttpFailure::kTls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::kRefusedAddress;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_PROXY:
      return HttpFailure::kStatus;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::kTooLarge;
    default:
      return HttpFailure::kOther;
  }
}

}  // namespace

std::string_view HttpFailureName(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone: return "none";
    case HttpFailure::kConnect: return "connect";
    case HttpFailure::kTimeout: return "time-out";
    case HttpFailure::kTls: return "tls";
    case HttpFailure::kTooManyRedirects: return "too-many-redirects";
    case HttpFailure::kDowngrade: return "downgrade";
    case HttpFailure::kContentCoding: return "content-coding";
    case HttpFailure::kTooLarge: return "too-large";
    case HttpFailure::kRefusedAddress: return "refused-address";
    case HttpFailure::kStatus: return "status";
    case HttpFailure::kOther: return "other";
  }
  return "other";
}

struct HttpRequester::Impl {
  ThreadOwner owner;
  CookieStore& cookies;
  HttpOptions options;
  HttpConnection connection;
  HopReply hopReply;  // of the hop in progress

  bool opened = false;
  bool async = false;
  std::string verb;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string reply;
  std::string finalUrl;
  HttpFailure failure = HttpFailure::kNone;
  std::string failureDetail;
  long status = 0;  // of the last hop that got a response head; 0 before one
  std::shared_ptr<ReplyWaiter> waiter;
  bool sending = false;  // a Send is waiting for its transfer
  bool freshConnection = false;

  Impl(CookieStore& store, HttpOptions opts)
      : cookies(store), options(std::move(opts)), connection(options.extraCaFile) {}

  bool Fail(HttpFailure why, std::string detail) {
    failure = why;
    failureDetail = std::move(detail);
    return false;
  }

  // curl's own text for its code is fixed English; its error buffer is not used, as it may
  // quote the address with its query.
  bool Fail(CURLcode rc) { return Fail(FailureOf(rc), curl_easy_strerror(rc)); }

  // One request/response exchange without following its redirect. Returns the curl result; the
  // status and redirect target are read by the caller.
  CURLcode Perform(const HttpHop& hop, const std::string& wireBody, long timeoutMs) {
    const QUrl target = ToQUrl(hop.url);
    connection.StartHop(hop.url, target, options.connectTimeoutMs, timeoutMs, freshConnection);
    CURL* curl = connection.Handle();
    hopReply.StartHop(curl);
    const bool sendsBody = SetMethod(curl, hop, wireBody);
    Slist list;
    if (CURLcode rc = SetHeaders(curl, hop, target, wireBody.size(), sendsBody, list); rc != CURLE_OK) return rc;

    // The cookie store is used before and after the transfer, on the caller's thread only.
    CURLcode rc = connection.Transfer(waiter.get());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    // Cookies count as soon as their headers arrived, also when the body then failed.
    for (const std::string& sc : hopReply.SetCookies()) cookies.StoreFromResponse(target, sc);
    return rc;
  }

  // Gives whether the request carries the body.
  static bool SetMethod(CURL* curl, const HttpHop& hop, const std::string& wireBody) {
    if (hop.method == "GET") {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      return false;
    }
    if (hop.method == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      return false;
    }
    if (hop.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    const bool sendsBody = hop.withBody || hop.method == "POST";
    if (sendsBody) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, wireBody.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(wireBody.size()));
    }
    return sendsBody;
  }

  // The caller's headers as they fit this hop, then ours; `list` must outlive the transfer.
  CURLcode SetHeaders(CURL* curl, const HttpHop& hop, const QUrl& target, size_t wireBodySize, bool sendsBody,
                      Slist& list) {
    bool userAgentSet = false;
    bool acceptEncodingSet = false;
    for (const auto& [name, value] : headers) {
      if (EqualsCaseInsensitiveAscii(name, "Cookie")) continue;  // cookies come from the store only
      if (EqualsCaseInsensitiveAscii(name, "Content-Length")) {
        // The bytes on the wire decide; a count of the local text would cut or stall the body.
        if (sendsBody && !Append(list, name + ": " + std::to_string(wireBodySize))) return CURLE_OUT_OF_MEMORY;
        continue;
      }
      if (EqualsCaseInsensitiveAscii(name, "Content-Type") && !sendsBody) continue;
      if (EqualsCaseInsensitiveAscii(name, "Host") && hop.dropHost) continue;
      if (EqualsCaseInsensitiveAscii(name, "User-Agent")) userAgentSet = true;
      if (EqualsCaseInsensitiveAscii(name, "Accept-Encoding")) acceptEncodingSet = true;
      // "Name;" is curl's way of sending a header with an empty value.
      if (!Append(list, value.empty() ? name + ";" : name + ": " + value)) return CURLE_OUT_OF_MEMORY;
    }
    if (!acceptEncodingSet && !Append(list, kAcceptEncoding)) return CURLE_OUT_OF_MEMORY;
    if (!Append(list, "Expect:")) return CURLE_OUT_OF_MEMORY;  // no 100-continue round trip
    std::string cookie = cookies.CookieHeaderFor(target);
    if (!cookie.empty() && !Append(list, "Cookie: " + cookie)) return CURLE_OUT_OF_MEMORY;
    if (!userAgentSet) curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent.data());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
    return CURLE_OK;
  }

  // The hops of the request, each within what is left of the total time-out.
  bool Run(std::string_view body) {
    if (!connection.Handle()) return Fail(HttpFailure::kOther, "no transfer handle");
    if (!opened || verb.empty() || url.empty()) {
      return Fail(HttpFailure::kRefusedAddress, "not a request that can be made");
    }
    if (async) return Fail(HttpFailure::kRefusedAddress, "asynchronous requests are not supported");
    const auto start = std::chrono::steady_clock::now();
    const std::string wireBody = LocalToUtf8(body);

    RedirectChain chain(url, AsciiUppered(verb), !body.empty());
    for (;;) {
      long left = options.totalTimeoutMs - MillisecondsSince(start);
      if (left <= 0) return Fail(HttpFailure::kTimeout, "total time-out reached between redirects");
      const HttpHop& hop = chain.Current();
      finalUrl = hop.url;
      if (CURLcode rc = Perform(hop, wireBody, left); rc != CURLE_OK) {
        if (hopReply.TooLarge()) return Fail(HttpFailure::kTooLarge, "reply body past " + CapText());
        const long proxyStatus = connection.ProxyStatus();
        if (proxyStatus >= 300) {
          return Fail(HttpFailure::kStatus, "the proxy refused the tunnel (" + std::to_string(proxyStatus) + ")");
        }
        return Fail(rc);
      }
      status = connection.ResponseCode();
      const char* location = connection.RedirectUrl();
      if (!IsRedirect(status, location)) return TakeReply();
      switch (chain.Follow(status, location)) {
        case RedirectStep::kFollow:
          break;
        case RedirectStep::kTooMany:
          return Fail(HttpFailure::kTooManyRedirects, "more than 20 redirects");
        case RedirectStep::kDowngrade:
          return Fail(HttpFailure::kDowngrade, "redirect from https to plain http refused");
      }
    }
  }

  // The final hop's body, decoded, becomes the reply.
  bool TakeReply() {
    switch (hopReply.TakeDecodedBody(reply)) {
      case DecodeResult::kDecoded:
        break;
      case DecodeResult::kTooLarge:
        return Fail(HttpFailure::kTooLarge, "decoded reply body past " + CapText());
      case DecodeResult::kBadCoding:
        return Fail(HttpFailure::kContentCoding, "unknown, corrupt, cut-off or too many content codings");
    }
    return true;
  }
};

HttpRequester::HttpRequester(CookieStore& cookies, HttpOptions options)
    : impl_(std::make_unique<Impl>(cookies, std::move(options))) {}

HttpRequester::~HttpRequester() = default;

void HttpRequester::Open(std::string_view verb, std::string_view url, bool async) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  Impl& s = *impl_;
  if (s.sending) return;
  s.opened = true;
  s.async = async;
  s.verb.assign(verb);
  s.url.assign(url);
  s.headers.clear();
  s.reply.clear();
  s.finalUrl.clear();
  s.hopReply.ClearDate();
  s.failure = HttpFailure::kNone;
  s.failureDetail.clear();
  s.freshConnection = false;
  // A verb or address with a line break or blank is no request at all.
  if (!IsHeaderName(s.verb) || s.url.find_first_of(std::string_view(" \r\n\t\0", 5)) != std::string::npos) {
    s.opened = false;
  }
}

void HttpRequester::SetRequestHeader(std::string_view name, std::string_view value) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  if (impl_->sending || !impl_->opened || !IsHeaderName(name) || !IsHeaderValue(value)) return;
  impl_->headers.emplace_back(std::string(name), std::string(value));
}

void HttpRequester::UseFreshConnection() {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  if (!impl_->sending) impl_->freshConnection = true;
}

void HttpRequester::Send(std::string_view body) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  Impl& s = *impl_;
  if (s.sending) return;  // requests never overlap: one sent from inside the wait fails
  s.reply.clear();
  s.finalUrl.clear();
  s.hopReply.ClearDate();
  s.failure = HttpFailure::kNone;
  s.failureDetail.clear();
  s.status = 0;
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  s.sending = true;
  try {
    ok = s.Run(body);
  } catch (const std::bad_alloc&) {
    ok = s.Fail(HttpFailure::kOther, "out of memory");
  } catch (...) {
    ok = s.Fail(HttpFailure::kOther, "unexpected error");
  }
  if (!ok) {
    s.reply.clear();
    if (s.failure == HttpFailure::kNone) s.Fail(HttpFailure::kOther, "request failed");
  }
  s.sending = false;
  s.hopReply.ClearBody();
  if (s.options.log) {
    // The address as opened (the log drops its query); the reply's size, never its content.
    s.options.log->Request(AsciiUppered(s.verb), s.url, s.status, s.reply.size(), MillisecondsSince(start),
                           HttpFailureName(s.failure));
  }
}

const std::string& HttpRequester::ResponseBody() const { return impl_->reply; }

const std::string& HttpRequester::FinalUrl() const { return impl_->finalUrl; }

const std::string& HttpRequester::ResponseDate() const { return impl_->hopReply.Date(); }
HttpFailure HttpRequester::LastFailure() const { return impl_->failure; }

const std::string& HttpRequester::LastFailureDetail() const { return impl_->failureDetail; }

void HttpRequester::SetWaiter(std::shared_ptr<ReplyWaiter> waiter) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  impl_->waiter = std::move(waiter);
}

}  // namespace rovanta
