// The WebEngine browser adapter against the sandbox: which navigations reach the handler and
// with which address, the document read inside the loaded event, clicks, refused pop-ups, and
// the CA of endpoints.ini trusted for its own chains only.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>
#include <string>
#include <vector>

#include "support/browser_driver.h"
#include "app/ca_trust.h"
#include "app/qt_text.h"
#include "support/qt_wait.h"
#include "app/web_browser.h"
#include "support/sandbox_process.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta {
namespace {

using test::RunJs;
using test::SandboxHost;
using test::WaitFor;

std::string L(const char* utf8) { return Utf8ToLocal(utf8); }

// Stands in for the desktop's handler of a scheme: whatever QDesktopServices would open for it
// comes here instead.
class DesktopHandler : public QObject {
  Q_OBJECT
 public:
  explicit DesktopHandler(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "Open");
  }
  ~DesktopHandler() override { QDesktopServices::unsetUrlHandler(scheme_); }
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }

 private:
  QString scheme_;
};

struct Event {
  std::string kind;  // "before", "loaded", "window"
  std::string address;
  std::string html;  // the document's HTML as the loaded handler read it
};

class BrowserOnSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox = test::SandboxProcess::Start();
    ASSERT_TRUE(sandbox);
    Make(LoadCaCertificates(sandbox->CaFile()));
  }
  void Make(QList<QSslCertificate> cas) {
    browser.reset();
    host.reset();
    profile = std::make_unique<QWebEngineProfile>();
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    host->show();
    browser = std::make_unique<WebBrowser>(host.get(), profile.get(), std::move(cas));
    browser->View()->setGeometry(0, 0, 1000, 700);
    browser->SetHandlers({[this] {
                            events.push_back({"before", browser->Address(), {}});
                          },
                          [this] {
                            auto doc = browser->GetDocument();
                            events.push_back({"loaded", browser->Address(), doc ? doc->OuterHtml() : std::string()});
                          },
                          [this] {
                            events.push_back({"window", browser->Address(), {}});
                            return false;
                          }});
  }
  void TearDown() override {
    browser.reset();
    host.reset();
    profile.reset();
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Event& e : events) n += e.kind == kind;
    return n;
  }
  const Event* Last(const std::string& kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->kind == kind) return &*it;
    }
    return nullptr;
  }
  bool WaitLoaded(int n, int timeoutMs = 20000) {
    return WaitFor([&] { return Count("loaded") >= n; }, timeoutMs);
  }
  // The home page does not load, its certificate error is refused (unless the handshake failed
  // before one could be reported), and nothing was sent over the refused connection.
  void ExpectHomePageRefused(const std::string& what, bool throughCertificateError = true) {
    bool finished = false;
    bool ok = true;
    QObject::connect(browser->Page(), &QWebEnginePage::loadFinished, [&](bool success) {
      finished = true;
      ok = success;
    });
    browser->StartLoad(HomeUrl());
    ASSERT_TRUE(WaitFor([&] { return finished; })) << what;
    EXPECT_FALSE(ok) << what;
    if (throughCertificateError) {
      EXPECT_GE(browser->Page()->RefusedCertificateErrors(), 1) << what;
    }
    EXPECT_EQ(browser->Page()->AcceptedCertificateErrors(), 0) << what;
    EXPECT_TRUE(sandbox->RequestLog().empty()) << what;
  }
  std::string LoginAddress() const { return sandbox->Host(SandboxHost::kLogin) + "/member/login.jhtml"; }
  std::string HomeUrl() const { return sandbox->Url(SandboxHost::kHome, "/my_taobao.htm"); }

  std::unique_ptr<test::SandboxProcess> sandbox;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<WebBrowser> browser;
  std::vector<Event> events;
};

TEST_F(BrowserOnSandbox, StartLoadAndItsRedirectGoUnreportedAndTheLoginPageIsReadInsideTheEvent) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_EQ(Count("before"), 0);
  const Event* loaded = Last("loaded");
  EXPECT_NE(loaded->address.find(LoginAddress()), std::string::npos) << loaded->address;
  // The whole HTML, as a local (GBK) text, was there the moment the handler asked.
  EXPECT_NE(loaded->html.find("id=\"J_Quick2Static\""), std::string::npos);
  EXPECT_NE(loaded->html.find(L("密码登录")), std::string::npos);
  EXPECT_EQ(loaded->html.rfind("<html", 0), 0u);
}

TEST_F(BrowserOnSandbox, LaterNavigationsAndTheirRedirectsReportTheAddressAboutToOpen) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  browser->Navigate(HomeUrl());
  ASSERT_TRUE(WaitLoaded(2));
  std::vector<std::string> before;
  for (const Event& e : events) {
    if (e.kind == "before") before.push_back(e.address);
  }
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0], HomeUrl());
  EXPECT_NE(before[1].find(LoginAddress()), std::string::npos) << before[1];
  EXPECT_NE(Last("loaded")->address.find(LoginAddress()), std::string::npos);
  EXPECT_NE(browser->Address().find(LoginAddress()), std::string::npos);
}

// A handler may let events run for long (the deadline reader's pauses, a modal window); another
// browser must be able to load its page meanwhile, and the events keep coming in their order.
TEST_F(BrowserOnSandbox, AnotherBrowserLoadsWhileTheLoadedHandlerLetsEventsRun) {
  WebBrowser other(host.get(), profile.get(), LoadCaCertificates(sandbox->CaFile()));
  bool otherLoadedInside = false;
  bool asked = false;
  browser->SetHandlers({[this] { events.push_back({"before", browser->Address(), {}}); },
                        [&] {
                          events.push_back({"loaded", browser->Address(), {}});
                          if (asked) return;
                          asked = true;
                          other.Navigate(HomeUrl());
                          otherLoadedInside = WaitFor([&] { return other.LoadedEvents() > 0; }, 5000);
                        },
                        nullptr});
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_TRUE(otherLoadedInside) << "the second page did not load while the first page's handler ran";
  EXPECT_NE(other.Address().find(LoginAddress()), std::string::npos) << other.Address();
  browser->Navigate(HomeUrl());
  ASSERT_TRUE(WaitLoaded(2));
  std::vector<std::string> kinds;
  for (const Event& e : events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"loaded", "before", "before", "loaded"}));
}

// The sandbox's pages put what a seller reads where the tool's windows show it: both browsers
// start above and left of their window's client area (the main window's title strip and status
// bar cover more), and the verification code is large enough to read at a glance.
TEST_F(BrowserOnSandbox, SandboxPagesSitWhereTheWindowsShowThemWithTheCodeInLargeType) {
  // The main window's browser in its place, and the secondary window with its own.
  host->resize(925, 640);
  browser->View()->setGeometry(-256, -52, 1200, 1080);
  const QRect mainArea(0, 64, 925, 556);  // below the title strip, above the status bar
  QWidget secondaryHost;
  secondaryHost.resize(1004, 675);
  secondaryHost.show();
  WebBrowser secondary(&secondaryHost, profile.get(), LoadCaCertificates(sandbox->CaFile()));
  secondary.View()->setGeometry(-144, -152, 1144, 800);
  const QRect secondaryArea(0, 0, 1004, 675);

  // Where element `id` of the page `b` shows is drawn in its window, and its font size.
  auto place = [](WebBrowser& b, const char* id, QRect& inWindow, double& fontPx) {
    const QVariantList r =
        RunJs(b.Page(), QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return [];"
                                       "var r=e.getBoundingClientRect();"
                                       "return [r.left,r.top,r.width,r.height,"
                                       "parseFloat(getComputedStyle(e).fontSize)];})()")
                            .arg(QString::fromUtf8(id)))
            .toList();
    if (r.size() != 5) return false;
    inWindow = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()).translated(b.View()->pos());
    fontPx = r[4].toDouble();
    return true;
  };
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  browser->GetDocument()->ClickElementById("J_Quick2Static");
  ASSERT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 5000));
  QRect at;
  double fontPx = 0;
  ASSERT_TRUE(place(*browser, "J_Form", at, fontPx));
  EXPECT_TRUE(mainArea.contains(at)) << "login form at " << at.x() << "," << at.y();
  test::TypeLoginAndSubmit(browser->Page(), sandbox->SellerNick(), sandbox->Password());
  ASSERT_TRUE(WaitFor([&] { return browser->Address().find("/my_taobao.htm") != std::string::npos; }));

  const std::string order = sandbox->State().value("orders").toArray().first()["order"].toString().toStdString();
  struct Case {
    const char* what;
    std::string url;  // empty: the page already shown
    const char* id;
    WebBrowser& browser;
    QRect area;
    double minFontPx;
  };
  const Case cases[] = {
      {"verification code", sandbox->Url(SandboxHost::kSecurity, "/query.htm"), "J_CheckCode", *browser, mainArea, 40},
      {"verification form", {}, "J_CheckForm", *browser, mainArea, 0},
      {"buyer's rating", sandbox->Url(SandboxHost::kRating, "/RateDetailSeller.htm?parentTradeId=" + order),
       "J_BuyerRate", secondary, secondaryArea, 0},
      {"rating overview", sandbox->Url(SandboxHost::kRating, "/myRate.htm"), "J_FromBuyers", secondary, secondaryArea, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.url.empty()) {
      const uint64_t loads = c.browser.LoadedEvents();
      c.browser.Navigate(c.url);
      ASSERT_TRUE(WaitFor([&] { return c.browser.LoadedEvents() > loads; }));
    }
    ASSERT_TRUE(place(c.browser, c.id, at, fontPx)) << c.browser.Address();
    EXPECT_TRUE(!at.isEmpty() && c.area.contains(at))
        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    EXPECT_GE(fontPx, c.minFontPx);
  }
}

TEST_F(BrowserOnSandbox, ClickByIdSwitchesTheLoginFormAndAMissingIdDoesNothing) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  auto doc = browser->GetDocument();
  ASSERT_TRUE(doc);
  doc->ClickElementById("no_such_element");
  EXPECT_FALSE(test::ElementShown(browser->Page(), "J_StaticLogin"));
  doc->ClickElementById("J_Quick2Static");
  EXPECT_TRUE(WaitFor([&] { return test::ElementShown(browser->Page(), "J_StaticLogin"); }, 5000));
  EXPECT_FALSE(test::ElementShown(browser->Page(), "J_QuickLogin"));
  EXPECT_EQ(Count("loaded"), 1);  // switching the form is no new load
}

TEST_F(BrowserOnSandbox, NewWindowsAreRefusedAndThePageStaysAsItWas) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  RunJs(browser->Page(), QStringLiteral("window.__popup = window.open('about:blank','_blank'); true"));
  EXPECT_EQ(Count("window"), 1);
  // Whatever object the script got back, no window came of it.
  EXPECT_TRUE(WaitFor(
      [&] { return RunJs(browser->Page(), QStringLiteral("!window.__popup || window.__popup.closed")).toBool(); },
      5000));
  EXPECT_EQ(browser->Page()->RefusedWindows(), 1);
  EXPECT_NE(browser->Address().find(LoginAddress()), std::string::npos);
}

TEST_F(BrowserOnSandbox, ShowHideAndZOrderLeaveThePlaceAlone) {
  browser->SetVisible(false);
  EXPECT_FALSE(browser->IsVisible());
  browser->SetVisible(true);
  EXPECT_TRUE(browser->IsVisible());
  auto* sibling = new QWidget(host.get());
  sibling->setGeometry(10, 10, 50, 50);
  sibling->show();
  browser->RaiseToTop();
  EXPECT_EQ(host->children().last(), browser->View());
  browser->LowerToBottom();
  EXPECT_LT(host->children().indexOf(browser->View()), host->children().indexOf(sibling));
  EXPECT_EQ(browser->View()->geometry(), QRect(0, 0, 1000, 700));
}

TEST_F(BrowserOnSandbox, ACertificateOfAnotherCaIsRefused) {
  // The test CA of the platform tests signed nothing the sandbox serves.
  Make(LoadCaCertificates(std::string(test::kDataDir) + "/platform/tls/ca.pem"));
  ExpectHomePageRefused("another CA");
}

// With the sandbox's own CA configured, a certificate that names the host only in its common
// name, a chain anchored in a CA file entry that is no CA certificate, or a weak certificate (a
// SHA-1 or MD5 signature, an RSA key under 2048 bits) is still refused, and nothing reaches the
// server.
TEST_F(BrowserOnSandbox, CertificatesABrowserRefusesStayRefusedWithTheConfiguredCa) {
  struct Case {
    const char* certificate;
    bool throughCertificateError;  // RSA-512 cannot make the handshake's signature: no error to judge
  };
  const Case cases[] = {{"no-san", true}, {"v1-ca", true},    {"ca-no-key-usage", true}, {"sha1", true},
                        {"md5", true},    {"rsa-1024", true}, {"rsa-512", false}};
  for (const Case& c : cases) {
    test::SandboxProcess::Options start;
    start.extraArgs = {"--certificate", c.certificate};
    sandbox = test::SandboxProcess::Start(start);
    ASSERT_TRUE(sandbox) << c.certificate;
    Make(LoadCaCertificates(sandbox->CaFile()));
    ASSERT_EQ(LoadCaCertificates(sandbox->CaFile()).size(), 1) << c.certificate;
    ExpectHomePageRefused(c.certificate, c.throughCertificateError);
  }
}

TEST_F(BrowserOnSandbox, WithoutAConfiguredCaNoCertificateErrorIsOverridden) {
  Make({});
  bool finished = false;
  QObject::connect(browser->Page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitFor([&] { return finished; }));
  EXPECT_EQ(browser->Page()->AcceptedCertificateErrors(), 0);
  EXPECT_TRUE(sandbox->RequestLog().empty());
}

TEST_F(BrowserOnSandbox, TheSandboxCaIsTrustedForTheSandboxHostsOnly) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_GE(browser->Page()->AcceptedCertificateErrors(), 1);
  EXPECT_EQ(browser->Page()->RefusedCertificateErrors(), 0);
  EXPECT_FALSE(sandbox->RequestLog().empty());
}

// A seller's click on a link to an address the browser cannot load itself: the desktop's
// handler for that scheme is never asked, and the page stays where it was.
TEST_F(BrowserOnSandbox, AClickOnALinkOfAnUnknownSchemeIsNotHandedToTheDesktop) {
  DesktopHandler foo(QStringLiteral("foo"));
  DesktopHandler mailto(QStringLiteral("mailto"));
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  const std::string before = browser->Address();
  for (const char* target : {"foo:open-me", "mailto:seller@example.test"}) {
    SCOPED_TRACE(target);
    RunJs(browser->Page(), QStringLiteral("(function(){var old=document.getElementById('J_Link');if(old)old.remove();"
                                          "window.__clicked=false;var a=document.createElement('a');a.id='J_Link';"
                                          "a.href='%1';a.textContent='link';a.onclick=function(){window.__clicked=true;};"
                                          "a.style.cssText='position:fixed;left:0;top:0;width:300px;height:200px;"
                                          "display:block;z-index:99999;background:#fc0';"
                                          "document.body.appendChild(a);return true;})()")
                               .arg(QString::fromUtf8(target)));
    ASSERT_TRUE(test::ElementShown(browser->Page(), QStringLiteral("J_Link")));
    // The seller's own act: a click on the link in the shown browser.
    browser->SetVisible(true);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QWidget* input = browser->View()->focusProxy();
    ASSERT_NE(input, nullptr);
    // The first click after the browser is shown can come before the page takes input.
    const auto clicked = [&] { return RunJs(browser->Page(), QStringLiteral("window.__clicked")).toBool(); };
    for (int attempt = 0; attempt < 5 && !clicked(); ++attempt) {
      QTest::mouseMove(input, QPoint(100, 80));
      QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 80));
      WaitFor(clicked, 2000);
    }
    ASSERT_TRUE(clicked());
    // A handed-on address reaches the handler within a few event-loop turns.
    EXPECT_FALSE(WaitFor([&] { return !foo.opened.isEmpty() || !mailto.opened.isEmpty(); }, 1500));
    EXPECT_EQ(browser->Address(), before);
  }
  EXPECT_TRUE(foo.opened.isEmpty()) << foo.opened.value(0).toString().toStdString();
  EXPECT_TRUE(mailto.opened.isEmpty()) << mailto.opened.value(0).toString().toStdString();
  EXPECT_EQ(browser->Page()->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Which navigations load in a subframe: an https page and the two empty documents do; a data
// address, which the engine itself would load there, does not.
TEST_F(BrowserOnSandbox, OnlyHttpsAndTheEmptyDocumentsLoadInASubframe) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  const QString page = QString::fromStdString(sandbox->Url(SandboxHost::kHome, "/my_taobao.htm"));
  struct Frame {
    const char* what;
    QString attributes;  // of the iframe
    bool loads;
    QString shows;  // a text of the frame's document when it loads
  };
  const Frame frames[] = {
      {"https page", QStringLiteral("src='%1'").arg(page), true, QString()},
      {"about:srcdoc", QStringLiteral("srcdoc='<p>srcdoc-here</p>'"), true, QStringLiteral("srcdoc-here")},
      {"about:blank", QStringLiteral("src='about:blank'"), true, QString()},
      {"data address", QStringLiteral("src='data:text/html,<p>data-here</p>'"), false, QStringLiteral("data-here")},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    const int refusedBefore = browser->Page()->RefusedNavigations();
    RunJs(browser->Page(), QStringLiteral("(function(){var old=document.getElementById('J_Frame');if(old)old.remove();"
                                          "window.__frameLoaded=false;var d=document.createElement('div');"
                                          "d.innerHTML=\"<iframe id='J_Frame' %1></iframe>\";var f=d.firstChild;"
                                          "f.onload=function(){window.__frameLoaded=true;};"
                                          "document.body.appendChild(f);return true;})()")
                               .arg(f.attributes));
    ASSERT_TRUE(WaitFor([&] {
      return RunJs(browser->Page(), QStringLiteral("window.__frameLoaded")).toBool() ||
             browser->Page()->RefusedNavigations() > refusedBefore;
    }, 10000));
    EXPECT_EQ(browser->Page()->RefusedNavigations() > refusedBefore, !f.loads);
    if (f.loads && !f.shows.isEmpty()) {
      EXPECT_TRUE(WaitFor([&] {
        return RunJs(browser->Page(), QStringLiteral("(function(){var d=document.getElementById('J_Frame').contentDocument;"
                                                     "return !!d&&!!d.body&&d.body.textContent.indexOf('%1')>=0;})()")
                                          .arg(f.shows))
            .toBool();
      }, 5000));
    }
  }
}

// The main frame: the empty document loads; a data address and an unknown scheme do not, and
// the unknown scheme never reaches the desktop.
TEST_F(BrowserOnSandbox, OnlyHttpsAndTheEmptyDocumentLoadInTheMainFrame) {
  DesktopHandler foo(QStringLiteral("foo"));
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  browser->Navigate("about:blank");
  ASSERT_TRUE(WaitFor([&] { return browser->Address() == "about:blank" && Count("loaded") >= 2; }));

  const int refusedBefore = browser->Page()->RefusedNavigations();
  browser->Navigate("data:text/html,<p>data-here</p>");
  EXPECT_TRUE(WaitFor([&] { return browser->Page()->RefusedNavigations() > refusedBefore; }, 10000));
  browser->Navigate("foo:main-frame");
  EXPECT_FALSE(WaitFor([&] { return !foo.opened.isEmpty(); }, 1500));
  test::Spin(300);
  EXPECT_EQ(browser->Address(), "about:blank");
  EXPECT_EQ(Count("loaded"), 2);
}

// The marketplace's error page is plain http: its address still reaches the before-navigation
// handler (which ends the program on it), while nothing is fetched over plain http.
TEST_F(BrowserOnSandbox, ThePlainHttpErrorPageReachesTheHandlerAndIsNotFetched) {
  browser->StartLoad(HomeUrl());
  ASSERT_TRUE(WaitLoaded(1));
  const std::string error = sandbox->Url(SandboxHost::kError, "/error2.html");
  browser->Navigate(sandbox->Url(SandboxHost::kHome, "/error.htm"));
  ASSERT_TRUE(WaitFor([&] {
    const Event* e = Last("before");
    return e && e->address == error;
  }));
  test::Spin(300);
  EXPECT_TRUE(sandbox->RequestsTo("err", "/error2.html").empty());
  EXPECT_NE(Last("loaded")->address, error);
}

// The chain check itself, on fixed certificates: a test CA, a server certificate it signed for
// localhost, 127.0.0.1 and *.test.localhost, one it signed for other.example, and a self-signed
// certificate for the same names.
TEST(ChainTrustedByCaTest, AcceptsOnlyChainsOfTheCaThatNameTheHost) {
  const std::string dir = std::string(test::kDataDir) + "/platform/tls/";
  const auto ca = LoadCaCertificates(dir + "ca.pem");
  const auto server = LoadCaCertificates(dir + "server.pem");
  const auto other = LoadCaCertificates(dir + "otherhost.pem");
  const auto rogue = LoadCaCertificates(dir + "rogue.pem");
  ASSERT_EQ(ca.size(), 1);
  ASSERT_EQ(server.size(), 1);
  struct Case {
    const char* what;
    QList<QSslCertificate> chain;
    QList<QSslCertificate> trusted;
    const char* host;
    bool expected;
  };
  const Case cases[] = {
      {"signed by the CA, for the host", server, ca, "localhost", true},
      {"with the CA sent along", server + ca, ca, "localhost", true},
      {"wildcard name", server, ca, "www.test.localhost", true},
      {"address", server, ca, "127.0.0.1", true},
      {"another host's certificate", server, ca, "market.localhost", false},
      {"wildcard covers one label only", server, ca, "a.b.test.localhost", false},
      {"the CA's certificate for another name", other, ca, "localhost", false},
      {"same names, self-signed", rogue, ca, "localhost", false},
      {"self-signed one trusting itself as sent", rogue + rogue, ca, "localhost", false},
      {"no CA configured", server, {}, "localhost", false},
      {"no chain", {}, ca, "localhost", false},
      {"no host", server, ca, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChainTrustedByCa(c.chain, c.trusted, QString::fromUtf8(c.host)), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace rovanta

#include "browser_test.moc"
