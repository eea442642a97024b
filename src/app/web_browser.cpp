#include "app/web_browser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "app/ca_trust.h"
#include "app/qt_text.h"

namespace rovanta {

namespace {

const QEvent::Type kBrowserEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

const QString kOuterHtmlScript =
    QStringLiteral("(function(){var d=document.documentElement;return d?d.outerHTML:'';})()");

// A JavaScript string literal holding `text`, every character outside printable ASCII escaped.
QString JsStringLiteral(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'"' || u == u'\\') {
      out += QLatin1Char('\\');
      out += c;
    } else if (u < 0x20 || u > 0x7E) {
      out += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

}  // namespace

NavigationVerdict JudgeNavigation(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("https")) return NavigationVerdict::kLoad;
  if (scheme == QLatin1String("about") &&
      (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"))) {
    return NavigationVerdict::kLoad;
  }
  if (scheme == QLatin1String("http")) return NavigationVerdict::kReportOnly;
  return NavigationVerdict::kRefuse;
}

// ---------------------------------------------------------------------------------------------

WebPage::WebPage(QWebEngineProfile* profile, QList<QSslCertificate> trustedCas, QObject* parent)
    : QWebEnginePage(profile, parent), trustedCas_(std::move(trustedCas)) {
  // A scheme Chromium cannot load itself would otherwise go to the desktop's handler for it.
  settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  connect(this, &QWebEnginePage::certificateError, this, &WebPage::OnCertificateError);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  const NavigationVerdict verdict = JudgeNavigation(url);
  if (verdict == NavigationVerdict::kRefuse) {
    ++refusedNavigations_;
    return false;
  }
  if (isMainFrame && onMainFrameNavigation) onMainFrameNavigation(url, type);
  if (verdict == NavigationVerdict::kReportOnly) {
    ++refusedNavigations_;
    return false;
  }
  return true;
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
  ++refusedWindows_;
  if (onNewWindow) onNewWindow();
  return nullptr;
}

void WebPage::OnCertificateError(const QWebEngineCertificateError& error) {
  QWebEngineCertificateError answer = error;
  // Only the error a private CA causes is ever overridden, and only for a chain that leads to
  // the configured CA and names the page's host; everything else stays refused.
  const bool trusted = error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                       error.isOverridable() &&
                       ChainTrustedByCa(error.certificateChain(), trustedCas_, error.url().host());
  if (trusted) {
    ++acceptedCertErrors_;
    answer.acceptCertificate();
  } else {
    ++refusedCertErrors_;
    answer.rejectCertificate();
  }
}

// ---------------------------------------------------------------------------------------------

// The document of one finished load: its HTML as taken when the load finished. A click goes to
// the page only while that load is still the page's current one.
class WebBrowser::WebDocument : public Document {
 public:
  WebDocument(WebBrowser* browser, uint64_t seq, std::string html)
      : browser_(browser), seq_(seq), html_(std::move(html)) {}

  std::string OuterHtml() const override { return html_; }

  void ClickElementById(std::string_view id) override {
    if (!browser_ || browser_->loadSeq_ != seq_ || !browser_->page_) return;
    const QString script = QStringLiteral(
                               "(function(){var e=document.getElementById(%1);"
                               "if(e&&typeof e.click==='function')e.click();})()")
                               .arg(JsStringLiteral(ToQString(id)));
    browser_->page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
  }

 private:
  QPointer<WebBrowser> browser_;
  uint64_t seq_;
  std::string html_;
};

WebBrowser::WebBrowser(QWidget* parent, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas)
    : QObject(parent) {
  view_ = new QWebEngineView(parent);
  page_ = new WebPage(profile, std::move(trustedCas), view_);
  view_->setPage(page_);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  page_->onMainFrameNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
    OnNavigation(url, type);
  };
  page_->onNewWindow = [this] {
    PostEvent([this] {
      if (handlers_.newWindow) handlers_.newWindow();
    });
  };
  connect(page_, &QWebEnginePage::loadingChanged, this, &WebBrowser::OnLoadingChanged);
}

WebBrowser::~WebBrowser() {
  if (page_) {
    page_->onMainFrameNavigation = nullptr;
    page_->onNewWindow = nullptr;
    disconnect(page_.data(), nullptr, this, nullptr);
  }
}

void WebBrowser::StartLoad(std::string_view url) {
  if (!page_) return;
  startLoadPending_ = true;
  page_->load(ToQUrl(url));
}

void WebBrowser::Navigate(std::string_view url) {
  if (!page_) return;
  startLoadPending_ = false;
  page_->load(ToQUrl(url));
}

void WebBrowser::OnNavigation(const QUrl& url, QWebEnginePage::NavigationType type) {
  if (startLoadPending_) {
    if (type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeRedirect) return;
    startLoadPending_ = false;
  }
  PostEvent([this, address = FromQUrl(url)] {
    if (!handlers_.beforeNavigate) return;
    std::optional<std::string> outer = navigatingTo_;
    navigatingTo_ = address;
    handlers_.beforeNavigate();
    navigatingTo_ = outer;
  });
}

void WebBrowser::PostEvent(std::function<void()> event) {
  // The engine calls us from inside its own tasks (a navigation request, a script's answer).
  // A handler may run for long and let events run meanwhile (the deadline reader's pauses, a
  // modal window); inside an engine task no other page could load until it returned. So every
  // event reaches its handler as a call of its own from the Qt event loop, in order. The posted
  // event carries nothing, so that a request's wait can hold a copy of it until the reply is
  // there (a queued call could not be held and would run inside the wait).
  events_.push_back(std::move(event));
  QCoreApplication::postEvent(this, new QEvent(kBrowserEvent));
}

void WebBrowser::customEvent(QEvent* event) {
  if (event->type() != kBrowserEvent || events_.empty()) return;
  std::function<void()> next = std::move(events_.front());
  events_.pop_front();
  if (next) next();
}

void WebBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      ++loadSeq_;
      return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      return;  // cancelled or replaced by another navigation: that one reports its own load
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      break;
  }
  startLoadPending_ = false;
  if (!page_) return;
  const uint64_t seq = loadSeq_;
  const QUrl url = info.url();
  QPointer<WebBrowser> self(this);
  page_->runJavaScript(kOuterHtmlScript, QWebEngineScript::ApplicationWorld, [self, seq, url](const QVariant& result) {
    if (!self) return;
    self->PostEvent([self, seq, url, html = result.toString()] {
      if (self) self->Deliver(seq, url, html);
    });
  });
}

void WebBrowser::Deliver(uint64_t seq, const QUrl& url, const QString& html) {
  if (seq != loadSeq_) return;  // the page has moved on; its next load reports itself
  document_ = std::make_shared<WebDocument>(this, seq, FromQString(html));
  ++loadedEvents_;
  if (handlers_.documentLoaded) {
    std::optional<std::string> outer = loadedAt_;
    loadedAt_ = FromQUrl(url);
    handlers_.documentLoaded();
    loadedAt_ = outer;
  }
  emit documentLoadedDelivered(url);
}

std::string WebBrowser::Address() const {
  if (navigatingTo_) return *navigatingTo_;
  if (loadedAt_) return *loadedAt_;
  return page_ ? FromQUrl(page_->url()) : std::string();
}

std::shared_ptr<Document> WebBrowser::GetDocument() { return document_; }

void WebBrowser::SetVisible(bool visible) {
  if (view_) view_->setVisible(visible);
}

bool WebBrowser::IsVisible() const { return view_ && !view_->isHidden(); }

void WebBrowser::RaiseToTop() {
  if (!view_) return;
  view_->raise();
  if (afterRaise_) afterRaise_();
}

void WebBrowser::LowerToBottom() {
  if (view_) view_->lower();
}

}  // namespace rovanta
