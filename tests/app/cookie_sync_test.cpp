// One cookie store for the browser and HttpRequester: a login made in the page is in CookieStore
// before the next page is reported, a login HttpRequester received reaches the page, and the
// logout's expiry in CookieStore logs the page out.
#include "app/cookie_sync.h"

#include <gtest/gtest.h>

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>
#include <string>

#include "support/browser_driver.h"
#include "app/ca_trust.h"
#include "support/qt_wait.h"
#include "app/web_browser.h"
#include "cookies/expire_cookies.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"
#include "text/charset.h"

namespace rovanta {
namespace {

using test::SandboxHost;
using test::WaitFor;

class CookieSyncOnSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox = test::SandboxProcess::Start();
    ASSERT_TRUE(sandbox);
    profile = std::make_unique<QWebEngineProfile>();
    sync = std::make_unique<CookieSync>(store, *profile->cookieStore());
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    host->show();
    browser = std::make_unique<WebBrowser>(host.get(), profile.get(), LoadCaCertificates(sandbox->CaFile()));
    browser->View()->setGeometry(0, 0, 1000, 700);
    browser->SetHandlers({nullptr, [this] { loaded.push_back(browser->Address()); }, nullptr});
  }
  void TearDown() override {
    browser.reset();
    host.reset();
    sync.reset();
    profile.reset();
  }

  bool LoadAndWait(const std::string& url, bool start = false) {
    const size_t before = loaded.size();
    start ? browser->StartLoad(url) : browser->Navigate(url);
    return WaitFor([&] { return loaded.size() > before; });
  }
  bool OnPage(const std::string& hostAndPath) const {
    return !loaded.empty() && loaded.back().find(hostAndPath) != std::string::npos;
  }
  std::string HomeUrl() const { return sandbox->Url(SandboxHost::kHome, "/my_taobao.htm"); }
  std::string HomeText() const { return sandbox->Host(SandboxHost::kHome) + "/my_taobao.htm"; }
  std::string LoginText() const { return sandbox->Host(SandboxHost::kLogin) + "/member/login.jhtml"; }

  // Logs in through the page: start on the home page, land on the login form, type and send.
  void LogInThroughThePage() {
    ASSERT_TRUE(LoadAndWait(HomeUrl(), true));
    ASSERT_TRUE(OnPage(LoginText()));
    browser->GetDocument()->ClickElementById("J_Quick2Static");
    const size_t before = loaded.size();
    test::TypeLoginAndSubmit(browser->Page(), sandbox->SellerNick(), sandbox->Password());
    ASSERT_TRUE(WaitFor([&] { return loaded.size() > before; }));
    ASSERT_TRUE(OnPage(HomeText())) << loaded.back();
  }

  std::string FetchHome() {
    HttpOptions options;
    options.extraCaFile = sandbox->CaFile();
    HttpRequester http(store, options);
    http.Open("GET", HomeUrl(), false);
    http.Send();
    return http.ResponseBody();
  }

  std::unique_ptr<test::SandboxProcess> sandbox;
  CookieStore store;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<CookieSync> sync;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<WebBrowser> browser;
  std::vector<std::string> loaded;
};

TEST_F(CookieSyncOnSandbox, ALoginInThePageIsInTheStoreWhenTheHomePageIsReported) {
  LogInThroughThePage();
  // Every login cookie, HttpOnly and Secure ones included, with nothing waited for.
  std::string cookies;
  ASSERT_TRUE(store.GetCookiesWithHttpOnly(HomeUrl(), cookies));
  for (const char* name : {"cookie2=", "t=", "_tb_token_=", "unb=", "lgc=", "tracknick="}) {
    EXPECT_NE(cookies.find(name), std::string::npos) << name << " in " << cookies;
  }
  // HttpRequester is logged in too: the home page comes with the seller's profile.
  EXPECT_NE(FetchHome().find(Utf8ToLocal("编辑资料")), std::string::npos);
  const auto requests = sandbox->RequestsTo("www", "/my_taobao.htm");
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.back().HasCookie("cookie2"));
  EXPECT_TRUE(requests.back().HasCookie("t"));
}

TEST_F(CookieSyncOnSandbox, TheStoreKeepsOneCookieOfEachNameDespiteTheBrowsersEchoes) {
  LogInThroughThePage();
  test::Spin(300);  // let any echo arrive
  int named = 0;
  for (const QNetworkCookie& c : store.AllCookies()) named += c.name() == "cookie2";
  EXPECT_EQ(named, 1);
}

TEST_F(CookieSyncOnSandbox, TheLogoutExpiryInTheStoreLogsTheBrowserOut) {
  LogInThroughThePage();
  ExpireMarketplaceCookies(store, sandbox->Endpoints().cookieDomain);
  // The browser applies the removal on its own thread; the next load must see it.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const QNetworkCookie& c : store.AllCookies()) {
          if (c.name() == "t") return false;
        }
        return true;
      },
      5000));
  test::Spin(200);
  ASSERT_TRUE(LoadAndWait(HomeUrl()));
  EXPECT_TRUE(OnPage(LoginText())) << loaded.back();
  const auto requests = sandbox->RequestsTo("www", "/my_taobao.htm");
  ASSERT_FALSE(requests.empty());
  EXPECT_FALSE(requests.back().HasCookie("t"));
}

TEST_F(CookieSyncOnSandbox, ALoginHttpRequesterReceivedReachesThePage) {
  ASSERT_TRUE(LoadAndWait(HomeUrl(), true));
  ASSERT_TRUE(OnPage(LoginText()));
  const QUrl loginUrl(QString::fromStdString(sandbox->Url(SandboxHost::kLogin, "/member/login.jhtml")));
  for (const std::string& setCookie : sandbox->LogIn()) store.StoreFromResponse(loginUrl, setCookie);
  test::Spin(300);
  ASSERT_TRUE(LoadAndWait(HomeUrl()));
  EXPECT_TRUE(OnPage(HomeText())) << loaded.back();
  EXPECT_NE(browser->GetDocument()->OuterHtml().find(Utf8ToLocal(sandbox->SellerNick())), std::string::npos);
}

}  // namespace
}  // namespace rovanta
