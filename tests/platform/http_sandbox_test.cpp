// HttpRequester and the shared cookie store against the marketplace sandbox over loopback HTTPS:
// the login with its cookie-setting redirect, compressed pages, Chinese bodies, and the faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"
#include "text/charset.h"
#include "text/form_url_encode.h"

namespace rovanta {
namespace {

using test::SandboxHost;
using test::SandboxProcess;
using test::SandboxTarget::kHome;
using test::SandboxTarget::kKeepAlive;

// The process's peak resident size so far (VmHWM), in KiB.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

class HttpSandboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = SandboxProcess::Start().release(); }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }
  void SetUp() override {
    if (!sandbox_) GTEST_SKIP() << "the sandbox did not start";
    sandbox_->Reset();
    options_.extraCaFile = sandbox_->CaFile();
    options_.connectTimeoutMs = 2000;
    options_.totalTimeoutMs = 5000;
  }

  SandboxProcess& sb() { return *sandbox_; }

  // The login form as a page would post it; the reply is whatever the redirects end on.
  std::string LogIn(HttpRequester& http) {
    http.Open("POST", sb().Url(SandboxHost::kLogin, "/member/login.jhtml"), false);
    http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    http.Send("TPL_username=" + FormUrlEncode(sb().SellerUserId()) +
              "&TPL_password=" + FormUrlEncode(Utf8ToLocal(sb().Password())));
    return http.ResponseBody();
  }

  static SandboxProcess* sandbox_;
  CookieStore store_;
  HttpOptions options_;
};

SandboxProcess* HttpSandboxTest::sandbox_ = nullptr;

TEST_F(HttpSandboxTest, LoginSetsCookiesThatTheRedirectAndAnotherHostOfTheDomainCarry) {
  HttpRequester http(store_, options_);
  std::string home = LogIn(http);
  // The redirect after the form lands on the home page, logged in.
  EXPECT_NE(home.find("J_SellerUserId\" value=\"" + sb().SellerUserId() + "\""), std::string::npos) << home;

  auto homeHops = sb().RequestsTo("www", "/my_taobao.htm");
  ASSERT_EQ(homeHops.size(), 1u);
  EXPECT_TRUE(homeHops[0].HasCookie("cookie2"));
  EXPECT_TRUE(homeHops[0].HasCookie("t"));
  EXPECT_EQ(homeHops[0].method, "GET");

  http.Open("get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"), false);
  http.Send();
  auto keepAlive = sb().RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
  ASSERT_EQ(keepAlive.size(), 1u);
  for (const char* name : {"cookie2", "t", "_tb_token_", "unb", "lgc", "tracknick"}) {
    EXPECT_TRUE(keepAlive[0].HasCookie(name)) << name;
  }
  // One connection per host, kept alive across requests.
  http.Open("get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"), false);
  http.Send();
  keepAlive = sb().RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
  ASSERT_EQ(keepAlive.size(), 2u);
  EXPECT_EQ(keepAlive[0].connection, keepAlive[1].connection);
}

TEST_F(HttpSandboxTest, GzipPageIsDecoded) {
  HttpRequester http(store_, options_);
  LogIn(http);
  http.Open("get", sb().Url(SandboxHost::kHome, "/my_taobao.htm"), false);
  http.SetRequestHeader("Accept-Encoding", "gzip, deflate");
  http.Send();
  // The home page is GBK and stays so: no character-set conversion.
  EXPECT_NE(http.ResponseBody().find(Utf8ToLocal("欢迎回来！")), std::string::npos);
  auto hops = sb().RequestsTo("www", "/my_taobao.htm");
  ASSERT_FALSE(hops.empty());
  EXPECT_EQ(hops.back().Header("Accept-Encoding"), "gzip, deflate");
}

TEST_F(HttpSandboxTest, ChineseBodyArrivesAsUtf8WithItsByteCount) {
  const std::string utf8 = "rateContents=宝贝很好，谢谢！&x=1";
  const std::string local = Utf8ToLocal(utf8);
  HttpRequester http(store_, options_);
  http.Open("POST", sb().Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=1"), false);
  http.SetRequestHeader("Content-Length", std::to_string(local.size()));  // counted in the local text
  http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  http.Send(local);
  auto posts = sb().RequestsTo("rate", "/remarkBuyer.jhtml");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, utf8);
  EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(utf8.size()));
  for (const char* name : {"Content-Length", "Content-Type", "Host", "User-Agent", "Accept-Encoding"}) {
    size_t count = 0;
    for (const std::string& n : posts[0].HeaderNames()) count += n == name;
    EXPECT_EQ(count, 1u) << name;
  }
}

TEST_F(HttpSandboxTest, FaultsGiveEmptyReplyWithinTheTimeout) {
  test::SandboxFaultOptions stall;
  stall.ms = 3000;
  struct Case {
    const char* kind;
    test::SandboxFaultOptions options;
  } cases[] = {
      {"stall", stall}, {"reset", {}}, {"gzip-corrupt", {}}, {"gzip-truncated", {}},
  };
  HttpOptions quick = options_;
  quick.totalTimeoutMs = 700;
  HttpRequester login(store_, options_);
  LogIn(login);  // so that the page itself is served, not a redirect to the login page
  for (const Case& c : cases) {
    ASSERT_TRUE(sb().SetFault(kKeepAlive, c.kind, c.options)) << c.kind;
    HttpRequester http(store_, quick);
    auto start = std::chrono::steady_clock::now();
    http.Open("get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"), false);
    http.SetRequestHeader("Accept-Encoding", "gzip, deflate");
    http.Send();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(http.ResponseBody().empty()) << c.kind << ": " << http.ResponseBody().size() << " bytes";
    EXPECT_LT(ms, 1500) << c.kind;
    sb().ClearFault(kKeepAlive);
  }
}

// A redirect from https to plain http ends the request: the session cookies and a 307's form
// body never go out in clear, and the caller sees the empty reply of any lost request.
TEST_F(HttpSandboxTest, RedirectToPlainHttpEndsTheRequestBeforeAnythingGoesOutInClear) {
  struct Case {
    const char* target;
    const char* kind;
    const char* verb;
    std::string url;
  } cases[] = {
      {kKeepAlive, "redirect-error", "get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm")},
      {"rate", "redirect-http", "POST", sb().Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=1")},
  };
  HttpRequester http(store_, options_);
  ASSERT_NE(LogIn(http).find("J_SellerUserId"), std::string::npos);
  for (const Case& c : cases) {
    sb().ClearLog();
    ASSERT_TRUE(sb().SetFault(c.target, c.kind)) << c.kind;
    http.Open(c.verb, c.url, false);
    http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    http.Send("_tb_token_=secret&rateContents=x");
    EXPECT_EQ(http.ResponseBody(), "") << c.kind;
    EXPECT_EQ(http.LastFailure(), HttpFailure::kDowngrade) << c.kind << ": " << http.LastFailureDetail();
    const auto log = sb().RequestLog();
    ASSERT_EQ(log.size(), 1u) << c.kind;  // the https request only
    EXPECT_EQ(log[0].scheme, "https") << c.kind;
    sb().ClearFaults();
  }
}

// A plain-http reply may neither plant nor expire a Secure cookie: the seller stays logged in
// with the session the login gave. Cookies without Secure stay the http reply's to change.
TEST_F(HttpSandboxTest, PlainHttpReplyCannotForgeOrExpireASecureCookie) {
  struct Case {
    const char* kind;
    const char* cookie;
    bool staysLoggedIn;
  } cases[] = {
      {"forge-cookie", "cookie2", true},
      {"expire-cookie", "cookie2", true},
      {"forge-cookie", "_tb_token_", true},
      {"expire-cookie", "t", false},  // not Secure: the http reply may expire it, as in a browser
  };
  for (const Case& c : cases) {
    sb().Reset();
    CookieStore store;
    HttpRequester http(store, options_);
    ASSERT_NE(LogIn(http).find("J_SellerUserId"), std::string::npos);
    const auto login = sb().RequestsTo("www", "/my_taobao.htm");
    ASSERT_EQ(login.size(), 1u);
    const std::string session = login[0].Cookie("cookie2");

    ASSERT_TRUE(sb().SetFault("err:/error2.html", c.kind, test::SandboxFaultOptions().Field(c.cookie)));
    http.Open("get", sb().Url(SandboxHost::kError, "/error2.html"), false);
    http.Send();
    ASSERT_FALSE(http.ResponseBody().empty()) << c.kind << " " << c.cookie;

    sb().ClearLog();
    http.Open("get", sb().Url(SandboxHost::kHome, "/my_taobao.htm"), false);
    http.Send();
    const bool loggedIn = http.ResponseBody().find("J_SellerUserId") != std::string::npos;
    EXPECT_EQ(loggedIn, c.staysLoggedIn) << c.kind << " " << c.cookie;
    const auto home = sb().RequestsTo("www", "/my_taobao.htm");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0].Cookie("cookie2"), session) << c.kind << " " << c.cookie;
    EXPECT_NE(home[0].Cookie(c.cookie), "forged") << c.kind << " " << c.cookie;
  }
}

// A few KiB of doubly gzipped zeros that would decode to 1 GiB: the request fails as a whole,
// fast, and without the memory.
TEST_F(HttpSandboxTest, DecompressionBombFailsFastWithoutTheMemory) {
  HttpRequester http(store_, options_);
  ASSERT_NE(LogIn(http).find("J_SellerUserId"), std::string::npos);
  ASSERT_TRUE(sb().SetFault(kKeepAlive, "gzip-bomb"));
  const long peakBefore = PeakResidentKiB();
  auto start = std::chrono::steady_clock::now();
  http.Open("get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"), false);
  http.Send();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(http.ResponseBody().empty()) << http.ResponseBody().size() << " bytes";
  EXPECT_EQ(http.LastFailure(), HttpFailure::kTooLarge) << http.LastFailureDetail();
  EXPECT_LT(PeakResidentKiB() - peakBefore, 160L * 1024);
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(sb().RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 1u);

  // A page past the cap before any decoding fails the same way, announced or not.
  ASSERT_TRUE(sb().SetFault(kKeepAlive, "big", test::SandboxFaultOptions().Size(40LL << 20)));
  http.Open("get", sb().Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"), false);
  http.SetRequestHeader("Accept-Encoding", "identity");
  http.Send();
  EXPECT_TRUE(http.ResponseBody().empty()) << http.ResponseBody().size() << " bytes";
  EXPECT_EQ(http.LastFailure(), HttpFailure::kTooLarge) << http.LastFailureDetail();
}

TEST_F(HttpSandboxTest, StatusOfAnErrorPageIsNotLookedAt) {
  ASSERT_TRUE(sb().SetFault(kHome, "error"));
  HttpRequester http(store_, options_);
  http.Open("get", sb().Url(SandboxHost::kHome, "/my_taobao.htm"), false);
  http.Send();
  EXPECT_NE(http.ResponseBody().find("Internal Server Error"), std::string::npos);
}

// Certificates that a browser refuses: a host named only in the common name, an anchor that is no
// CA certificate (version 1 without extensions, or CA:TRUE without keyCertSign), a SHA-1 or MD5
// signature, an RSA key under 2048 bits. The sandbox
// writes each run's CA into ca.pem, the file a seller's endpoints.ini names.
TEST(HttpSandboxCertificates, CertificatesABrowserRefusesAreRefused) {
  struct Case {
    const char* certificate;
    bool served;
  } cases[] = {{"normal", true}, {"no-san", false},   {"v1-ca", false},    {"ca-no-key-usage", false},
               {"sha1", false},   {"md5", false},      {"rsa-1024", false}, {"rsa-512", false}};
  for (const Case& c : cases) {
    SandboxProcess::Options start;
    start.extraArgs = {"--certificate", c.certificate};
    auto sb = SandboxProcess::Start(start);
    ASSERT_TRUE(sb) << c.certificate;
    CookieStore store;
    HttpOptions options;
    options.extraCaFile = sb->CaFile();
    options.totalTimeoutMs = 5000;
    HttpRequester http(store, options);
    http.Open("get", sb->Url(SandboxHost::kLogin, "/member/login.jhtml"), false);
    http.Send();
    EXPECT_EQ(!http.ResponseBody().empty(), c.served) << c.certificate;
    EXPECT_EQ(http.LastFailure(), c.served ? HttpFailure::kNone : HttpFailure::kTls)
        << c.certificate << ": " << http.LastFailureDetail();
    // A refused certificate lets no request through.
    EXPECT_EQ(sb->RequestLog().size(), c.served ? 1u : 0u) << c.certificate;
  }
}

}  // namespace
}  // namespace rovanta
