#pragma once
// The embedded browser over Qt WebEngine: the operations and events the handlers expect of it.
//
// Events: before a main-frame navigation (the address property then holds the address about to
// open), document loaded (delivered only once the page's HTML has been taken, so that reading
// the document inside the handler is immediate), and new window (always refused). Each reaches
// its handler from the Qt event loop, never from inside an engine callback, in the order the
// engine reported them; a load that another has replaced before delivery delivers nothing. A
// request's wait (ui_reply_waiter.h) holds them back and delivers them after the reply.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/browser.h"

class QWebEngineProfile;
class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWidget;

namespace rovanta {

// What becomes of a navigation to `url`, in the main frame or a subframe alike: https pages and
// the two empty documents (about:blank, about:srcdoc) load; a plain-http address is never
// loaded, but one in the main frame still reaches the before-navigation handler, which watches
// for the marketplace's plain-http error page; every other scheme is refused, so that no address
// on a page is ever handed to the desktop.
enum class NavigationVerdict { kLoad, kReportOnly, kRefuse };
[[nodiscard]] NavigationVerdict JudgeNavigation(const QUrl& url);

// A page that reports main-frame navigation requests, refuses every new window and accepts a
// certificate error only for a chain that leads to the configured CA. Its unknown-scheme policy
// is "disallow", so Chromium itself never passes an address to the desktop either.
class WebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(QWebEngineProfile* profile, QList<QSslCertificate> trustedCas, QObject* parent = nullptr);

  std::function<void(const QUrl& url, NavigationType type)> onMainFrameNavigation;
  std::function<void()> onNewWindow;

  int RefusedWindows() const { return refusedWindows_; }
  // Navigations that did not load (JudgeNavigation), in any frame.
  int RefusedNavigations() const { return refusedNavigations_; }
  int AcceptedCertificateErrors() const { return acceptedCertErrors_; }
  int RefusedCertificateErrors() const { return refusedCertErrors_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  void OnCertificateError(const QWebEngineCertificateError& error);

  QList<QSslCertificate> trustedCas_;
  int refusedWindows_ = 0;
  int refusedNavigations_ = 0;
  int acceptedCertErrors_ = 0;
  int refusedCertErrors_ = 0;
};

class WebBrowser : public QObject, public Browser {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> beforeNavigate;  // a main-frame navigation is about to start
    std::function<void()> documentLoaded;  // the main frame's document has loaded
    std::function<bool()> newWindow;       // a page asks for a window; refused whatever it answers
  };

  // The view is a child of `parent` (which owns it); the profile must outlive this object.
  WebBrowser(QWidget* parent, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas);
  ~WebBrowser() override;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  // The control's start address: loading begins now, and neither this navigation nor the
  // redirects it follows go to the before-navigation handler.
  void StartLoad(std::string_view url);

  // Called after RaiseToTop, so that the window's own chrome stays above the browser.
  void SetAfterRaise(std::function<void()> afterRaise) { afterRaise_ = std::move(afterRaise); }

  QWebEngineView* View() const { return view_; }
  WebPage* Page() const { return page_; }
  // Document-loaded events delivered so far.
  uint64_t LoadedEvents() const { return loadedEvents_; }

  // Browser
  void Navigate(std::string_view url) override;
  std::string Address() const override;
  std::shared_ptr<Document> GetDocument() override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void RaiseToTop() override;
  void LowerToBottom() override;

 signals:
  // After the document-loaded handler has returned (tests and the bench watch this).
  void documentLoadedDelivered(const QUrl& url);

 protected:
  void customEvent(QEvent* event) override;

 private:
  class WebDocument;
  void OnNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void Deliver(uint64_t seq, const QUrl& url, const QString& html);
  void PostEvent(std::function<void()> event);

  QPointer<QWebEngineView> view_;
  QPointer<WebPage> page_;
  Handlers handlers_;
  std::function<void()> afterRaise_;
  bool startLoadPending_ = false;
  uint64_t loadSeq_ = 0;
  uint64_t loadedEvents_ = 0;
  std::optional<std::string> navigatingTo_;  // inside the before-navigation event
  std::optional<std::string> loadedAt_;      // inside the document-loaded event
  std::shared_ptr<WebDocument> document_;
  std::deque<std::function<void()>> events_;  // posted, not yet delivered
};

}  // namespace rovanta
