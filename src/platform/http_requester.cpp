#include "platform/http_requester.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/certificate_checks.h"
#include "platform/content_decoding.h"
#include "platform/cookie_store.h"
#include "platform/diagnostic_log.h"
#include "platform/reply_waiter.h"
#include "platform/system_proxy.h"
#include "platform/thread_owner.h"
#include "text/ascii.h"
#include "text/charset.h"

namespace rovanta {

namespace {

// Redirect hops followed per request, as many as a browser allows.
constexpr int kMaxRedirects = 20;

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

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

QUrl ToQUrl(const std::string& url) { return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))); }

bool IsHttps(const QUrl& u) { return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

// Scheme, host and port: a caller's Host header belongs to the address it was set for.
QString AuthorityOf(const QUrl& u) {
  return u.scheme().toLower() + QLatin1Char('|') + u.host().toLower() + QLatin1Char('|') +
         QString::number(u.port(IsHttps(u) ? 443 : 80));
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
  CURL* curl = nullptr;
  CURLM* multi = nullptr;  // runs each transfer of `curl`; made at the first
  // The extra CA (PEM), handed to curl from memory; empty without one. The system's CAs come
  // from caPath when it is a directory (looked up by hash, only when a chain needs them), else
  // they are put in front of the extra CA in the same bundle.
  std::string caBundle;
  std::string caPath;

  bool opened = false;
  bool async = false;
  std::string verb;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string reply;
  std::string finalUrl;
  std::string date;  // of the last response head that carried one
  HttpFailure failure = HttpFailure::kNone;
  std::string failureDetail;
  long status = 0;  // of the last hop that got a response head; 0 before one
  std::shared_ptr<ReplyWaiter> waiter;
  bool sending = false;  // a Send is waiting for its transfer
  bool freshConnection = false;

  bool Fail(HttpFailure why, std::string detail) {
    failure = why;
    failureDetail = std::move(detail);
    return false;
  }

  // curl's own text for its code is fixed English; its error buffer is not used, as it may
  // quote the address with its query.
  bool Fail(CURLcode rc) { return Fail(FailureOf(rc), curl_easy_strerror(rc)); }

  // Of the hop in progress.
  std::string hopBody;
  std::vector<std::string> hopSetCookies;
  std::string hopContentEncoding;  // of the last response head, values joined by ","
  bool hopTooLarge = false;        // the body passed kMaxBodyBytes and was cut off
  std::string hopUrl;

  Impl(CookieStore& store, HttpOptions opts) : cookies(store), options(std::move(opts)) {
    GlobalInitOnce();
    curl = curl_easy_init();
    if (curl && !options.extraCaFile.empty()) {
      // Only real CA certificates of the file may anchor a chain (see certificate_checks.h).
      std::string extra = CaAnchorsPem(ReadWholeFile(options.extraCaFile));
      if (!extra.empty()) {
        char* systemDir = nullptr;
        char* systemFile = nullptr;
        std::error_code ec;
        if (curl_easy_getinfo(curl, CURLINFO_CAPATH, &systemDir) == CURLE_OK && systemDir &&
            std::filesystem::is_directory(systemDir, ec)) {
          caPath = systemDir;
          caBundle = extra;
        } else {
          std::string system;
          if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
            system = ReadWholeFile(systemFile);
          }
          caBundle = system + "\n" + extra;
        }
      }
    }
  }

  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
    if (multi) curl_multi_cleanup(multi);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    // A body without a length (chunked, or until close) is stopped as soon as it passes the cap;
    // any other return than the count makes curl abort the transfer.
    if (size * count > kMaxBodyBytes - impl->hopBody.size()) {
      impl->hopTooLarge = true;
      return 0;
    }
    impl->hopBody.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    constexpr std::string_view kSetCookie = "set-cookie:";
    constexpr std::string_view kContentEncoding = "content-encoding:";
    constexpr std::string_view kDate = "date:";
    auto valueAfter = [&line](std::string_view name) {
      std::string_view v = line.substr(name.size());
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      return v;
    };
    if (StartsWithCaseInsensitiveAscii(line, "HTTP/")) {
      // A new response head: only the last one, the origin's reply, counts (a 1xx's or a
      // proxy's head before it sets nothing).
      impl->hopContentEncoding.clear();
      impl->hopSetCookies.clear();
    } else if (StartsWithCaseInsensitiveAscii(line, kSetCookie)) {
      impl->hopSetCookies.emplace_back(valueAfter(kSetCookie));
    } else if (StartsWithCaseInsensitiveAscii(line, kContentEncoding)) {
      if (!impl->hopContentEncoding.empty()) impl->hopContentEncoding += ',';
      impl->hopContentEncoding += valueAfter(kContentEncoding);
    } else if (StartsWithCaseInsensitiveAscii(line, kDate)) {
      impl->date = valueAfter(kDate);
    }
    return size * count;
  }

  // Called by curl for each new TLS connection, before the handshake: curl's own name check
  // takes the common name when a certificate has no subjectAltName, so OpenSSL checks the name
  // the browser's way during the handshake as well.
  static CURLcode OnSslContext(CURL*, void* sslCtx, void* self) {
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(sslCtx));
    const bool ok = RequireHostInSubjectAltName(param, ToQUrl(static_cast<Impl*>(self)->hopUrl).host());
    return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
  }

  struct Hop {
    std::string url;
    std::string method;   // upper case
    bool withBody = false;
    bool dropHost = false;
  };

  // One request/response exchange without following its redirect. Returns the curl result; the
  // status and redirect target are read by the caller.
  CURLcode Perform(const Hop& hop, const std::string& wireBody, long timeoutMs) {
    curl_easy_reset(curl);  // keeps live connections, TLS sessions and the DNS cache
    StartHop(hop.url);
    SetConnectionOptions(hop.url, timeoutMs);
    if (freshConnection) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    SetTlsOptions();
    SetReplyOptions();
    const bool sendsBody = SetMethod(hop, wireBody);
    Slist list;
    if (CURLcode rc = SetHeaders(hop, wireBody.size(), sendsBody, list); rc != CURLE_OK) return rc;

    CURLcode rc = Transfer();
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    // Cookies count as soon as their headers arrived, also when the body then failed.
    QUrl qurl = ToQUrl(hop.url);
    for (const std::string& sc : hopSetCookies) cookies.StoreFromResponse(qurl, sc);
    return rc;
  }

  void StartHop(const std::string& hopAddress) {
    hopBody.clear();
    hopSetCookies.clear();
    hopContentEncoding.clear();
    hopTooLarge = false;
    hopUrl = hopAddress;
  }

  // Address, proxy, protocol and time-outs.
  void SetConnectionOptions(const std::string& address, long timeoutMs) {
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The browser's proxy for this address; curl's own reading of the environment is never used.
    const ProxyRoute route = SystemProxyFor(ToQUrl(address));
    curl_easy_setopt(curl, CURLOPT_PROXY, route.proxy.c_str());
    if (!route.user.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, route.user.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, route.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/1.1 so that the caller's headers go out as set (HTTP/2 drops Connection, rewrites Host).
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(options.connectTimeoutMs, timeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  }

  void SetTlsOptions() {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    // A chain ends at a self-signed root, as in the browser; curl would let any certificate of
    // the bundle end it.
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_PARTIALCHAIN));
    if (!caBundle.empty()) {
      // Given from memory, the bundle replaces curl's CA file; the CA directory stays.
      curl_blob blob{caBundle.data(), caBundle.size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
      if (!caPath.empty()) curl_easy_setopt(curl, CURLOPT_CAPATH, caPath.c_str());
    }
  }

  // The reply's head and body go to this hop's buffers.
  void SetReplyOptions() {
    // The body comes raw and is decoded here: curl's own decoder passes a cut-off gzip body
    // as complete.
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // A body announced larger than the cap is refused before it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    // A proxy's answer to CONNECT (200, or a refusal such as 407 or 302 that ends the hop) is
    // not the origin's: its Set-Cookie lines must never become the https host's cookies.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  }

  // Gives whether the request carries the body.
  bool SetMethod(const Hop& hop, const std::string& wireBody) {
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
  CURLcode SetHeaders(const Hop& hop, size_t wireBodySize, bool sendsBody, Slist& list) {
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
    std::string cookie = cookies.CookieHeaderFor(ToQUrl(hop.url));
    if (!cookie.empty() && !Append(list, "Cookie: " + cookie)) return CURLE_OUT_OF_MEMORY;
    if (!userAgentSet) curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent.data());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
    return CURLE_OK;
  }

  // The transfer of one hop. With a waiter it runs on a worker thread; its callbacks touch only
  // the hop's buffers, which nothing reads until it has ended, and the cookie store is used
  // before and after it on the caller's thread only.
  CURLcode Transfer() {
    if (!waiter) return PerformOnMulti(nullptr);
    CURLcode rc = CURLE_FAILED_INIT;
    RunWhileWaiting(*waiter, [this, &rc](TransferInFlight& transfer) { rc = PerformOnMulti(&transfer); });
    return rc;
  }

  // curl_easy_perform's loop, spelt out so that a cancel of `transfer` ends it at once (the
  // multi handle's wait is woken) rather than at curl's next look at a progress callback. One
  // multi handle for the requester's life keeps its connections and DNS cache between hops.
  CURLcode PerformOnMulti(TransferInFlight* transfer) {
    if (!multi) multi = curl_multi_init();
    if (!multi) return curl_easy_perform(curl);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    if (transfer) transfer->OnCancel([m = multi] { curl_multi_wakeup(m); });
    CURLcode rc = CURLE_GOT_NOTHING;
    for (;;) {
      if (transfer && transfer->CancelRequested()) {
        rc = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        rc = CURLE_FAILED_INIT;
        break;
      }
      bool done = false;
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
          rc = msg->data.result;
          done = true;
        }
      }
      if (done || running == 0) break;
      // Bounded by curl's own next time-out as well.
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
        rc = CURLE_FAILED_INIT;
        break;
      }
    }
    if (transfer) transfer->OnCancel(nullptr);
    curl_multi_remove_handle(multi, curl);
    return rc;
  }

  bool Run(std::string_view body) {
    if (!curl) return Fail(HttpFailure::kOther, "no transfer handle");
    if (!opened || verb.empty() || url.empty()) {
      return Fail(HttpFailure::kRefusedAddress, "not a request that can be made");
    }
    if (async) return Fail(HttpFailure::kRefusedAddress, "asynchronous requests are not supported");
    const auto start = std::chrono::steady_clock::now();
    const std::string wireBody = LocalToUtf8(body);

    Hop hop{url, AsciiUppered(verb), !body.empty(), false};
    const QString firstAuthority = AuthorityOf(ToQUrl(url));
    for (int hopNo = 0;; ++hopNo) {
      long left = options.totalTimeoutMs - MillisecondsSince(start);
      if (left <= 0) return Fail(HttpFailure::kTimeout, "total time-out reached between redirects");
      finalUrl = hop.url;
      if (CURLcode rc = Perform(hop, wireBody, left); rc != CURLE_OK) {
        if (hopTooLarge) return Fail(HttpFailure::kTooLarge, "reply body past " + CapText());
        long proxyStatus = 0;
        curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
        if (proxyStatus >= 300) {
          return Fail(HttpFailure::kStatus, "the proxy refused the tunnel (" + std::to_string(proxyStatus) + ")");
        }
        return Fail(rc);
      }
      const char* location = RedirectTarget();
      if (!location) return TakeReply();
      if (hopNo + 1 > kMaxRedirects) return Fail(HttpFailure::kTooManyRedirects, "more than 20 redirects");
      if (!Redirect(hop, location, firstAuthority)) return false;
    }
  }

  // Reads the hop's status; gives where it redirects to, nullptr when it is the final reply.
  const char* RedirectTarget() {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                    location && *location;
    return redirect ? location : nullptr;
  }

  // The final hop's body, decoded, becomes the reply.
  bool TakeReply() {
    switch (DecodeContentWithin(hopContentEncoding, hopBody, kMaxBodyBytes)) {
      case DecodeResult::kDecoded:
        break;
      case DecodeResult::kTooLarge:
        return Fail(HttpFailure::kTooLarge, "decoded reply body past " + CapText());
      case DecodeResult::kBadCoding:
        return Fail(HttpFailure::kContentCoding, "unknown, corrupt, cut-off or too many content codings");
    }
    reply = std::move(hopBody);
    return true;
  }

  // Turns `hop` into the next one, towards `location`.
  bool Redirect(Hop& hop, const char* location, const QString& firstAuthority) {
    // Leaving TLS would put the session cookies, and a 307's body, on the wire in clear.
    if (IsHttps(ToQUrl(hop.url)) && !IsHttps(ToQUrl(location))) {
      return Fail(HttpFailure::kDowngrade, "redirect from https to plain http refused");
    }
    hop.url = location;
    // As browsers do: 303 always, and 301/302 after a POST, continue as GET without the body.
    if (status == 303 ? hop.method != "HEAD" : (status != 307 && status != 308 && hop.method == "POST")) {
      hop.method = "GET";
      hop.withBody = false;
    }
    hop.dropHost = AuthorityOf(ToQUrl(hop.url)) != firstAuthority;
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
  s.date.clear();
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
  s.date.clear();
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
  s.hopBody.clear();
  if (s.options.log) {
    // The address as opened (the log drops its query); the reply's size, never its content.
    s.options.log->Request(AsciiUppered(s.verb), s.url, s.status, s.reply.size(), MillisecondsSince(start),
                           HttpFailureName(s.failure));
  }
}

const std::string& HttpRequester::ResponseBody() const { return impl_->reply; }

const std::string& HttpRequester::FinalUrl() const { return impl_->finalUrl; }

const std::string& HttpRequester::ResponseDate() const { return impl_->date; }
HttpFailure HttpRequester::LastFailure() const { return impl_->failure; }

const std::string& HttpRequester::LastFailureDetail() const { return impl_->failureDetail; }

void HttpRequester::SetWaiter(std::shared_ptr<ReplyWaiter> waiter) {
  ROVANTA_CHECK_OWNING_THREAD(impl_->owner, "the requester");
  impl_->waiter = std::move(waiter);
}

}  // namespace rovanta
