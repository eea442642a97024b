#pragma once
// Keeps the browser's cookie store and the program's CookieStore in step, both ways: what a
// page receives is in CookieStore before the page's load is reported, and what CookieStore
// changes (a reply of HttpRequester, the logout's expiry) reaches the browser.
#include <QHash>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebEngineCookieStore;

namespace rovanta {

class CookieStore;

class CookieSync : public QObject {
  Q_OBJECT
 public:
  // Both stores must outlive this object.
  CookieSync(CookieStore& store, QWebEngineCookieStore& browser, QObject* parent = nullptr);
  ~CookieSync() override;

  // How many cookies the browser holds, as far as its reports tell.
  int BrowserCookieCount() const { return static_cast<int>(reported_.size()); }

 private:
  void OnBrowserAdded(const QNetworkCookie& cookie);
  void OnBrowserRemoved(const QNetworkCookie& cookie);
  void OnStoreAdded(const QNetworkCookie& cookie);
  void OnStoreRemoved(const QNetworkCookie& cookie);
  static QString Key(const QNetworkCookie& cookie);

  CookieStore& store_;
  QPointer<QWebEngineCookieStore> browser_;
  // The cookies as the browser reported them: deleteCookie is sure to find a cookie only when it
  // is given the very form the browser uses (leading dot, path, host-only or not).
  QHash<QString, QNetworkCookie> reported_;
};

}  // namespace rovanta
