#include "platform/http_redirects.h"

#include <gtest/gtest.h>

#include <string>

namespace rovanta {
namespace {

TEST(RedirectChain, EachRedirectChangesTheRequestAsABrowserDoes) {
  struct Case {
    const char* why;
    long status;
    const char* method;
    bool withBody;
    const char* from;
    const char* to;
    RedirectStep step;
    const char* nextMethod;
    bool nextWithBody;
    bool dropHost;
  } cases[] = {
      {"a form post answered with 302 goes on as a page load", 302, "POST", true, "http://a.test/login",
       "http://a.test/home", RedirectStep::kFollow, "GET", false, false},
      {"so does one answered with 301", 301, "POST", true, "http://a.test/p", "http://a.test/q",
       RedirectStep::kFollow, "GET", false, false},
      {"303 turns any verb into GET", 303, "PUT", true, "http://a.test/p", "http://a.test/q", RedirectStep::kFollow,
       "GET", false, false},
      {"303 leaves a HEAD a HEAD", 303, "HEAD", false, "http://a.test/p", "http://a.test/q", RedirectStep::kFollow,
       "HEAD", false, false},
      {"307 repeats the post with its body", 307, "POST", true, "http://a.test/p", "http://a.test/q",
       RedirectStep::kFollow, "POST", true, false},
      {"308 repeats the post with its body", 308, "POST", true, "http://a.test/p", "http://a.test/q",
       RedirectStep::kFollow, "POST", true, false},
      {"302 changes only a POST", 302, "PUT", true, "http://a.test/p", "http://a.test/q", RedirectStep::kFollow,
       "PUT", true, false},
      {"the default port and a host in capitals are the same address", 302, "GET", false, "http://a.test/p",
       "http://A.TEST:80/q", RedirectStep::kFollow, "GET", false, false},
      {"another port is another address", 302, "GET", false, "http://a.test/p", "http://a.test:8080/q",
       RedirectStep::kFollow, "GET", false, true},
      {"another host of the domain is another address", 302, "GET", false, "https://login.a.test/p",
       "https://www.a.test/q", RedirectStep::kFollow, "GET", false, true},
      {"going over to TLS is followed", 302, "GET", false, "http://a.test/p", "https://a.test/q",
       RedirectStep::kFollow, "GET", false, true},
      {"leaving TLS is refused, the hop stays", 307, "POST", true, "https://a.test/p", "http://a.test/q",
       RedirectStep::kDowngrade, "POST", true, false},
  };
  for (const Case& c : cases) {
    RedirectChain chain(c.from, c.method, c.withBody);
    EXPECT_EQ(chain.Follow(c.status, c.to), c.step) << c.why;
    const HttpHop& next = chain.Current();
    EXPECT_EQ(next.url, c.step == RedirectStep::kFollow ? c.to : c.from) << c.why;
    EXPECT_EQ(next.method, c.nextMethod) << c.why;
    EXPECT_EQ(next.withBody, c.nextWithBody) << c.why;
    EXPECT_EQ(next.dropHost, c.dropHost) << c.why;
  }
}

TEST(RedirectChain, FollowsAsManyHopsAsABrowserAndComparesHostsWithTheFirst) {
  RedirectChain chain("https://login.a.test/p", "GET", false);
  for (int i = 1; i <= kMaxRedirects; ++i) {
    // Back and forth between two hosts: the caller's Host header goes out again on its own host.
    const bool away = i % 2 == 1;
    const std::string to = away ? "https://www.a.test/" + std::to_string(i) : "https://login.a.test/" + std::to_string(i);
    ASSERT_EQ(chain.Follow(302, to), RedirectStep::kFollow) << i;
    EXPECT_EQ(chain.Current().dropHost, away) << i;
  }
  EXPECT_EQ(chain.Follow(302, "https://login.a.test/more"), RedirectStep::kTooMany);
  EXPECT_EQ(chain.Current().url, "https://login.a.test/" + std::to_string(kMaxRedirects));
}

}  // namespace
}  // namespace rovanta
