// The WebEngine browser adapter against the sandbox: which navigations reach the handler and
// with which address, the document read inside the loaded event, clicks, refused pop-ups, and
// the CA of endpoints.ini trusted for its own chains only.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QWebEngineProfile>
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
  // The home page does not load, its certificate error is refused, and nothing was sent over the
  // refused connection.
  void ExpectHomePageRefused(const std::string& what) {
    bool finished = false;
    bool ok = true;
    QObject::connect(browser->Page(), &QWebEnginePage::loadFinished, [&](bool success) {
      finished = true;
      ok = success;
    });
    browser->StartLoad(HomeUrl());
    ASSERT_TRUE(WaitFor([&] { return finished; })) << what;
    EXPECT_FALSE(ok) << what;
    EXPECT_GE(browser->Page()->RefusedCertificateErrors(), 1) << what;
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
// name, or a chain anchored in a CA file entry that is no CA certificate, is still refused, and
// nothing reaches the server.
TEST_F(BrowserOnSandbox, CertificatesABrowserRefusesStayRefusedWithTheConfiguredCa) {
  for (const char* certificate : {"no-san", "v1-ca", "ca-no-key-usage"}) {
    test::SandboxProcess::Options start;
    start.extraArgs = {"--certificate", certificate};
    sandbox = test::SandboxProcess::Start(start);
    ASSERT_TRUE(sandbox) << certificate;
    Make(LoadCaCertificates(sandbox->CaFile()));
    ASSERT_EQ(LoadCaCertificates(sandbox->CaFile()).size(), 1) << certificate;
    ExpectHomePageRefused(certificate);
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
