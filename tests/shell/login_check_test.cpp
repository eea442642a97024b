#include "shell/login_check.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

// Where a request ended, against the login host "login.market.test:8443" and the real-style
// "login.example.com" (no port).
TEST(LoginCheck, TellsAnAddressOnTheLoginHost) {
  struct Case {
    const char* url;
    const char* loginHost;
    bool onLogin;
  };
  const Case cases[] = {
      {"https://login.market.test:8443/member/login.jhtml", "login.market.test:8443", true},
      {"https://LOGIN.Market.Test:8443/member/login.jhtml?redirectURL=x", "login.market.test:8443", true},
      {"https://login.market.test:8443", "login.market.test:8443", true},
      {"https://login.market.test:9443/member/login.jhtml", "login.market.test:8443", false},  // another port
      {"https://trade.market.test:8443/member/login.jhtml", "login.market.test:8443", false},
      {"https://trade.market.test:8443/x?next=https://login.market.test:8443/", "login.market.test:8443", false},
      {"https://login.example.com/member/login.jhtml", "login.example.com", true},
      {"https://login.example.com:443/member/login.jhtml", "login.example.com", true},  // the default port
      {"http://login.example.com:443/", "login.example.com", false},
      {"https://user@login.example.com/", "login.example.com", true},
      {"https://login.example.com.evil.test/", "login.example.com", false},
      {"", "login.example.com", false},
      {"login.example.com/member/login.jhtml", "login.example.com", false},  // no scheme: no address
      {"https://login.example.com/", "", false},
  };
  for (const Case& c : cases) {
    Endpoints e;
    e.login = c.loginHost;
    EXPECT_EQ(IsOnLoginHost(c.url, e), c.onLogin) << c.url << " / " << c.loginHost;
  }
}

// The session's reaction runs on the first report only, until the login is restored.
TEST(LoginState, ReactsOnceUntilRestored) {
  LoginState login;
  int reactions = 0;
  login.SetReaction([&] { ++reactions; });
  login.ReportLost();
  login.ReportLost();
  EXPECT_TRUE(login.IsLost());
  EXPECT_EQ(reactions, 1);
  login.MarkRestored();
  EXPECT_FALSE(login.IsLost());
  login.ReportLost();
  EXPECT_EQ(reactions, 2);
}

}  // namespace
}  // namespace rovanta
