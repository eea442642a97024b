#pragma once
// The requester's libcurl handle and the connections it keeps: each hop's address, proxy,
// protocol, time-outs and TLS checks, and the transfer itself, which a waiter may cancel.
#include <curl/curl.h>

#include <QString>
#include <QUrl>
#include <string>

namespace rovanta {

class ReplyWaiter;
class TransferInFlight;

class HttpConnection {
 public:
  // `extraCaFile`: PEM trusted in addition to the system's CAs; empty for none.
  explicit HttpConnection(const std::string& extraCaFile);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // Null when libcurl made no handle: then no hop can be made. The caller sets the hop's method,
  // headers and reply callbacks on it between StartHop and Transfer.
  [[nodiscard]] CURL* Handle() const { return curl_; }

  // Clears the previous hop's options (live connections, TLS sessions and the DNS cache stay)
  // and sets this hop's: `address` (`target` as Qt reads it), the browser's proxy for it,
  // HTTP/1.1 without curl's own redirects, the time-outs, the TLS checks; with
  // `freshConnection`, a connection of its own.
  void StartHop(const std::string& address, const QUrl& target, long connectTimeoutMs, long timeoutMs,
                bool freshConnection);

  // Runs the hop: on the calling thread without a waiter, else on a worker thread while the
  // waiter occupies the caller.
  CURLcode Transfer(ReplyWaiter* waiter);

  // Of the hop just made: its status (0 without a response head), the target of its Location
  // (null without one) and the proxy's answer to CONNECT (0 without a tunnel).
  [[nodiscard]] long ResponseCode() const;
  [[nodiscard]] const char* RedirectUrl() const;
  [[nodiscard]] long ProxyStatus() const;

 private:
  static CURLcode OnSslContext(CURL*, void* sslCtx, void* self);
  void SetTlsOptions();
  CURLcode PerformOnMulti(TransferInFlight* transfer);

  CURL* curl_ = nullptr;
  CURLM* multi_ = nullptr;  // runs each transfer of `curl_`; made at the first
  // The extra CA (PEM), handed to curl from memory; empty without one. The system's CAs come
  // from caPath_ when it is a directory (looked up by hash, only when a chain needs them), else
  // they are put in front of the extra CA in the same bundle.
  std::string caBundle_;
  std::string caPath_;
  QString hopHost_;  // the name the hop's certificate must carry
};

}  // namespace rovanta
