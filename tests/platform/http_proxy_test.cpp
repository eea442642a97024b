// HttpRequester behind a proxy set in the environment, as the browser would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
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

}  // namespace
}  // namespace rovanta
