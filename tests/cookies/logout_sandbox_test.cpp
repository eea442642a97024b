// The logout against the marketplace sandbox: after the cookies are expired, the next request
// carries none of the login cookies that the "http://" form of the cookie domain reaches, and the
// seller is logged out.
#include <gtest/gtest.h>

#include "cookies/expire_cookies.h"
#include "cookies/read_cookies.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"
#include "text/charset.h"
#include "text/form_url_encode.h"

namespace rovanta {
namespace {

using test::SandboxHost;

TEST(LogoutAgainstSandbox, NextRequestCarriesNoReachableLoginCookieAndIsLoggedOut) {
  auto sb = test::SandboxProcess::Start();
  ASSERT_TRUE(sb);
  const std::string domain = sb->Endpoints().cookieDomain;
  ASSERT_EQ(domain, "market.localhost");

  CookieStore store;
  HttpOptions options;
  options.extraCaFile = sb->CaFile();
  options.totalTimeoutMs = 5000;
  HttpRequester http(store, options);
  http.Open("POST", sb->Url(SandboxHost::kLogin, "/member/login.jhtml"), false);
  http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  http.Send("TPL_username=" + FormUrlEncode(sb->SellerUserId()) +
            "&TPL_password=" + FormUrlEncode(Utf8ToLocal(sb->Password())));
  ASSERT_NE(http.ResponseBody().find("J_SellerUserId"), std::string::npos) << "not logged in";
  // The cookie reader sees the login cookies that are not Secure, HttpOnly "t" included.
  const std::string list = ReadCookies(store, domain);
  EXPECT_EQ(list.rfind("t=", 0), 0u) << list;
  EXPECT_NE(list.find("; tracknick="), std::string::npos) << list;
  EXPECT_EQ(list.find("cookie2="), std::string::npos) << list;

  ExpireMarketplaceCookies(store, domain);
  EXPECT_EQ(ReadCookies(store, domain), "");

  sb->ClearLog();
  http.Open("get", sb->Url(SandboxHost::kHome, "/my_taobao.htm"), false);
  http.Send();
  auto log = sb->RequestLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].path, "/my_taobao.htm");
  EXPECT_FALSE(log[0].HasCookie("t"));
  EXPECT_FALSE(log[0].HasCookie("tracknick"));
  // Without "t" the session is gone: the home page sends the browser to the login page.
  EXPECT_EQ(http.ResponseBody().find("J_SellerUserId"), std::string::npos);
  EXPECT_NE(http.ResponseBody().find("J_Quick2Static"), std::string::npos);
}

}  // namespace
}  // namespace rovanta
