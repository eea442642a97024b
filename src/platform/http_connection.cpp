#include "platform/http_connection.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/certificate_checks.h"
#include "platform/reply_waiter.h"
#include "platform/system_proxy.h"

namespace rovanta {

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpConnection::HttpConnection(const std::string& extraCaFile) {
  GlobalInitOnce();
  curl_ = curl_easy_init();
  if (!curl_ || extraCaFile.empty()) return;
  // Only real CA certificates of the file may anchor a chain (see certificate_checks.h).
  std::string extra = CaAnchorsPem(ReadWholeFile(extraCaFile));
  if (extra.empty()) return;
  char* systemDir = nullptr;
  char* systemFile = nullptr;
  std::error_code ec;
  if (curl_easy_getinfo(curl_, CURLINFO_CAPATH, &systemDir) == CURLE_OK && systemDir &&
      std::filesystem::is_directory(systemDir, ec)) {
    caPath_ = systemDir;
    caBundle_ = extra;
  } else {
    std::string system;
    if (curl_easy_getinfo(curl_, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
      system = ReadWholeFile(systemFile);
    }
    caBundle_ = system + "\n" + extra;
  }
}

HttpConnection::~HttpConnection() {
  if (curl_) curl_easy_cleanup(curl_);
  if (multi_) curl_multi_cleanup(multi_);
}

void HttpConnection::StartHop(const std::string& address, const QUrl& target, long connectTimeoutMs,
                              long timeoutMs, bool freshConnection) {
  curl_easy_reset(curl_);  // keeps live connections, TLS sessions and the DNS cache
  hopHost_ = target.host();
  curl_easy_setopt(curl_, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  // The browser's proxy for this address; curl's own reading of the environment is never used.
  const ProxyRoute route = SystemProxyFor(target);
  curl_easy_setopt(curl_, CURLOPT_PROXY, route.proxy.c_str());
  if (!route.user.empty()) {
    curl_easy_setopt(curl_, CURLOPT_PROXYUSERNAME, route.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXYPASSWORD, route.password.c_str());
  }
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
  // HTTP/1.1 so that the caller's headers go out as set (HTTP/2 drops Connection, rewrites Host).
  curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, std::min(connectTimeoutMs, timeoutMs));
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs);
  if (freshConnection) curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
  SetTlsOptions();
}

void HttpConnection::SetTlsOptions() {
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl_, CURLOPT_SSL_CTX_FUNCTION, &HttpConnection::OnSslContext);
  curl_easy_setopt(curl_, CURLOPT_SSL_CTX_DATA, this);
  // A chain ends at a self-signed root, as in the browser; curl would let any certificate of
  // the bundle end it.
  curl_easy_setopt(curl_, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_PARTIALCHAIN));
  if (!caBundle_.empty()) {
    // Given from memory, the bundle replaces curl's CA file; the CA directory stays.
    curl_blob blob{caBundle_.data(), caBundle_.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &blob);
    if (!caPath_.empty()) curl_easy_setopt(curl_, CURLOPT_CAPATH, caPath_.c_str());
  }
}

// Called by curl for each new TLS connection, before the handshake: curl's own name check
// takes the common name when a certificate has no subjectAltName, so OpenSSL checks the name
// the browser's way during the handshake as well.
CURLcode HttpConnection::OnSslContext(CURL*, void* sslCtx, void* self) {
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(sslCtx));
  const bool ok = RequireHostInSubjectAltName(param, static_cast<HttpConnection*>(self)->hopHost_);
  return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// With a waiter the transfer runs on a worker thread; its callbacks touch only the hop's reply
// buffers, which nothing reads until it has ended.
CURLcode HttpConnection::Transfer(ReplyWaiter* waiter) {
  if (!waiter) return PerformOnMulti(nullptr);
  CURLcode rc = CURLE_FAILED_INIT;
  RunWhileWaiting(*waiter, [this, &rc](TransferInFlight& transfer) { rc = PerformOnMulti(&transfer); });
  return rc;
}

// curl_easy_perform's loop, spelt out so that a cancel of `transfer` ends it at once (the
// multi handle's wait is woken) rather than at curl's next look at a progress callback. One
// multi handle for the requester's life keeps its connections and DNS cache between hops.
CURLcode HttpConnection::PerformOnMulti(TransferInFlight* transfer) {
  if (!multi_) multi_ = curl_multi_init();
  if (!multi_) return curl_easy_perform(curl_);
  if (curl_multi_add_handle(multi_, curl_) != CURLM_OK) return CURLE_FAILED_INIT;
  if (transfer) transfer->OnCancel([m = multi_] { curl_multi_wakeup(m); });
  CURLcode rc = CURLE_GOT_NOTHING;
  for (;;) {
    if (transfer && transfer->CancelRequested()) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    bool done = false;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_) {
        rc = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    // Bounded by curl's own next time-out as well.
    if (curl_multi_poll(multi_, nullptr, 0, 1000, nullptr) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
  }
  if (transfer) transfer->OnCancel(nullptr);
  curl_multi_remove_handle(multi_, curl_);
  return rc;
}

long HttpConnection::ResponseCode() const {
  long status = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

const char* HttpConnection::RedirectUrl() const {
  char* location = nullptr;
  curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location);
  return location;
}

long HttpConnection::ProxyStatus() const {
  long status = 0;
  curl_easy_getinfo(curl_, CURLINFO_HTTP_CONNECTCODE, &status);
  return status;
}

}  // namespace rovanta
