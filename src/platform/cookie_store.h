#pragma once
// The one cookie store of a run, in memory only, shared by HttpRequester and the browser.
// Matching (domain, path, secure, expiry) is QNetworkCookieJar's.
#include <QList>
#include <QNetworkCookie>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rovanta {

class CookieStore {
 public:
  CookieStore();
  virtual ~CookieStore();
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  // The two reads of the cookie reader, in Cookie-header form ("a=1; b=2"). Each fails as a whole
  // (returns false, leaves `out` empty) when there is no cookie or the text with its terminating
  // zero would not fit into 3000 bytes. Secure cookies only for https addresses.
  // Virtual so that a test can watch the calls made on the store.
  [[nodiscard]] virtual bool GetCookies(std::string_view url, std::string& out) const;          // without HttpOnly
  [[nodiscard]] virtual bool GetCookiesWithHttpOnly(std::string_view url, std::string& out) const;

  // Sets cookie `name` for `url` from Set-Cookie style `data` ("value; expires=...; path=/;
  // domain=..."). An expiry in the past removes the matching cookie. An empty `name` takes
  // "name=value" from the start of `data`. False when the cookie is refused (bad address,
  // domain the address may not set, or over plain http a Secure cookie or the namesake of one).
  virtual bool SetCookie(std::string_view url, std::string_view name, std::string_view data);

  // HTTP layer: cookies to send to `url`, and Set-Cookie header values received from it. A reply
  // over plain http neither sets a Secure cookie nor sets or expires the namesake of a stored
  // Secure cookie (same name, overlapping domain, path at or below the Secure one's).
  [[nodiscard]] std::string CookieHeaderFor(const QUrl& url) const;
  void StoreFromResponse(const QUrl& url, const std::string& setCookieHeaderValue);

  // Synchronisation with a second store (the browser's). Changes made by this store's own
  // callers are reported to the listener; changes applied through the Peer* calls are not.
  // The peer's echo of a cookie the listener was given (PeerAdded of the same name, domain,
  // path and value) is recognised and ignored, even when a newer value has arrived meanwhile;
  // PeerRemoved removes only a cookie whose value matches (a peer reports the old cookie it
  // overwrote as removed). Single-threaded: call everything from one thread.
  struct Listener {
    std::function<void(const QNetworkCookie&)> added;
    std::function<void(const QNetworkCookie&)> removed;
  };
  void SetListener(Listener listener);
  void PeerAdded(const QNetworkCookie& cookie);
  void PeerRemoved(const QNetworkCookie& cookie);

  QList<QNetworkCookie> AllCookies() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rovanta
