// HttpRequester behind a proxy set in the environment, as the browser would be.
#include <gtest/gtest.h>

#include <QUrl>
#include <string>
#include <utility>
#include <vector>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "platform/system_proxy.h"
#include "support/loopback_proxy.h"
#include "support/sandbox_process.h"

namespace rovanta {
namespace {

using test::SandboxHost;
using test::SandboxProcess;

using test::LoopbackProxy;
using test::ProxyEnvironment;

TEST(HttpRequesterProxy, RequestsTakeTheSystemProxyWithItsExceptionsAndLoopbackStaysDirect) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  LoopbackProxy proxy;
  const std::string proxyUrl = "http://seller:pa55@127.0.0.1:" + std::to_string(proxy.Port());
  const std::string login = sb->Url(SandboxHost::kLogin, "/member/login.jhtml");
  const std::string tunnel = "CONNECT " + sb->Host(SandboxHost::kLogin) + " HTTP/1.1";
  struct Case {
    const char* what;
    const char* noProxy;
    std::string url;
    bool trustSandbox;
    std::string proxySees;  // start of the proxy's one request head; empty: it sees none
    HttpFailure failure;
  } cases[] = {
      {"a remote address over http", nullptr, "http://www.rovanta.invalid/page", true,
       "GET http://www.rovanta.invalid/page HTTP/1.1", HttpFailure::kNone},
      {"a remote address named in no_proxy", ".rovanta.invalid", "http://www.rovanta.invalid/page", true, "",
       HttpFailure::kConnect},
      {"loopback, by default direct", nullptr, login, true, "", HttpFailure::kNone},
      {"loopback with <-loopback>: a tunnel", "<-loopback>", login, true, tunnel, HttpFailure::kNone},
      {"the same tunnel with an untrusted certificate", "<-loopback>", login, false, tunnel, HttpFailure::kTls},
      {"loopback with <-loopback> but named in no_proxy", "<-loopback>,.market.localhost", login, true, "",
       HttpFailure::kNone},
  };
  for (const Case& c : cases) {
    ProxyEnvironment env(proxyUrl, c.noProxy);
    proxy.Clear();
    sb->ClearLog();
    CookieStore store;
    HttpOptions options;
    if (c.trustSandbox) options.extraCaFile = sb->CaFile();
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    HttpRequester http(store, options);
    http.Open("get", c.url, false);
    http.Send();
    EXPECT_EQ(http.LastFailure(), c.failure) << c.what << ": " << http.LastFailureDetail();
    const std::vector<std::string> heads = proxy.Heads();
    if (c.proxySees.empty()) {
      EXPECT_TRUE(heads.empty()) << c.what << ": " << (heads.empty() ? "" : heads[0]);
    } else {
      ASSERT_EQ(heads.size(), 1u) << c.what;
      EXPECT_EQ(heads[0].rfind(c.proxySees, 0), 0u) << c.what << ": " << heads[0];
      // The proxy's credentials from the setting (base64 of "seller:pa55").
      EXPECT_NE(heads[0].find("Proxy-Authorization: Basic c2VsbGVyOnBhNTU="), std::string::npos) << c.what;
    }
    if (c.failure == HttpFailure::kNone) {
      const bool remote = c.url.find("rovanta.invalid") != std::string::npos;
      EXPECT_EQ(http.ResponseBody().rfind(remote ? "via proxy" : "<", 0), 0u) << c.what;
      EXPECT_EQ(sb->RequestLog().size(), remote ? 0u : 1u) << c.what;
    } else {
      EXPECT_EQ(http.ResponseBody(), "") << c.what;
      EXPECT_TRUE(sb->RequestLog().empty()) << c.what;
    }
  }
}

// The proxy's answer to CONNECT is the proxy's, not the marketplace's: a Set-Cookie in it, with
// the marketplace's domain and the session cookie's name, never reaches the store, so the next
// request still carries the seller's own session.
TEST(HttpRequesterProxy, AProxysAnswerToConnectSetsNoCookie) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  LoopbackProxy proxy;
  const std::string forged =
      "Set-Cookie: cookie2=from-proxy; Domain=market.localhost; Path=/; Secure\r\n"
      "Set-Cookie: proxyonly=1; Domain=market.localhost; Path=/";
  struct Case {
    const char* what;
    std::string answer;  // the proxy's head for CONNECT
    HttpFailure failure;
  } cases[] = {
      {"a tunnel opened with cookies", "HTTP/1.1 200 Connection established\r\n" + forged, HttpFailure::kNone},
      {"a refusal asking for credentials",
       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n" + forged +
           "\r\nContent-Length: 0",
       HttpFailure::kStatus},
      {"a redirect instead of a tunnel",
       "HTTP/1.1 302 Found\r\nLocation: https://" + sb->Host(SandboxHost::kHome) + "/\r\n" + forged +
           "\r\nContent-Length: 0",
       HttpFailure::kStatus},
  };
  const std::string home = sb->Url(SandboxHost::kHome, "/my_taobao.htm");
  const std::string keepAlive = sb->Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm");
  for (const Case& c : cases) {
    sb->Reset();
    CookieStore store;
    sb->LogInto(store);
    const std::string sessionCookies = store.CookieHeaderFor(QUrl(QString::fromStdString(keepAlive)));
    ASSERT_NE(sessionCookies.find("cookie2="), std::string::npos);
    HttpOptions options;
    options.extraCaFile = sb->CaFile();
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    HttpRequester http(store, options);
    proxy.AnswerConnectWith(c.answer);
    proxy.Clear();
    {
      ProxyEnvironment env("http://127.0.0.1:" + std::to_string(proxy.Port()), "<-loopback>");
      http.Open("get", home, false);
      http.Send();
      EXPECT_EQ(http.LastFailure(), c.failure) << c.what << ": " << http.LastFailureDetail();
      ASSERT_FALSE(proxy.Heads().empty()) << c.what;
      EXPECT_EQ(proxy.Heads()[0].rfind("CONNECT ", 0), 0u) << c.what;
    }
    // The next request, direct, as the seller's next action makes it.
    sb->ClearLog();
    http.Open("get", keepAlive, false);
    http.Send();
    EXPECT_EQ(http.LastFailure(), HttpFailure::kNone) << c.what << ": " << http.LastFailureDetail();
    const auto next = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
    ASSERT_EQ(next.size(), 1u) << c.what;
    EXPECT_EQ(next[0].Header("Cookie"), sessionCookies) << c.what;
    EXPECT_NE(next[0].Cookie("cookie2"), "from-proxy") << c.what;
    EXPECT_FALSE(next[0].HasCookie("proxyonly")) << c.what;
  }
}

// The forms of setting that the real browser cannot be shown with here (a proxy on port 80,
// private addresses, SOCKS), as the browser reads them; the browser itself is compared with the
// tool for the common forms by the end-to-end proxy test.
TEST(SystemProxy, EnvironmentFormsReadTheBrowsersWay) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> env;
    const char* url;
    const char* route;  // curl's form; empty: direct
  } cases[] = {
      {"no port: the HTTP default", {{"https_proxy", "proxy.example"}}, "https://www.example.com/", "http://proxy.example:80"},
      {"an IPv6 proxy", {{"all_proxy", "[fd00::1]:3128"}}, "http://www.example.com/", "http://[fd00::1]:3128"},
      {"socks5 stays SOCKS5", {{"https_proxy", "socks5://s.example"}}, "https://www.example.com/", "socks5h://s.example:1080"},
      {"SOCKS_SERVER when nothing else is set", {{"SOCKS_SERVER", "s.example:1081"}}, "https://www.example.com/",
       "socks5h://s.example:1081"},
      {"SOCKS_SERVER of version 4", {{"SOCKS_SERVER", "s.example"}, {"SOCKS_VERSION", "4"}}, "https://www.example.com/",
       "socks4://s.example:1080"},
      {"SOCKS_SERVER unused beside an HTTP setting", {{"SOCKS_SERVER", "s.example"}, {"http_proxy", "p.example:1"}},
       "https://www.example.com/", ""},
      {"no_proxy with an address range", {{"all_proxy", "p.example:3128"}, {"no_proxy", "10.0.0.0/8"}},
       "http://10.1.2.3/", ""},
      {"no_proxy with an address range, another address", {{"all_proxy", "p.example:3128"}, {"no_proxy", "10.0.0.0/8"}},
       "http://11.1.2.3/", "http://p.example:3128"},
      {"no_proxy <local>", {{"all_proxy", "p.example:3128"}, {"no_proxy", "<local>"}}, "http://intranet/", ""},
      {"no_proxy for one scheme", {{"all_proxy", "p.example:3128"}, {"no_proxy", "http://www.example.com"}},
       "https://www.example.com/", "http://p.example:3128"},
  };
  for (const Case& c : cases) {
    ProxyEnvironment env("", nullptr);
    ::unsetenv("http_proxy");
    ::unsetenv("https_proxy");
    for (const char* name : {"SOCKS_SERVER", "SOCKS_VERSION", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) ::unsetenv(name);
    for (const auto& [name, value] : c.env) ::setenv(name, value, 1);
    EXPECT_EQ(SystemProxyFor(QUrl(QString::fromLatin1(c.url))).proxy, c.route) << c.what;
    for (const auto& [name, value] : c.env) ::unsetenv(name);
  }
}

}  // namespace
}  // namespace rovanta
