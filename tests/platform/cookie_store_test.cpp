// The shared cookie store: its two reads, the expiring write, and the hooks that keep a second
// store (the browser's) in step without echoing changes back and forth.
#include "platform/cookie_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <string>
#include <thread>
#include <vector>

namespace rovanta {
namespace {

const QUrl kLogin("https://login.market.localhost/member/login.jhtml");

void Receive(CookieStore& store, const QUrl& from, const std::string& setCookie) {
  store.StoreFromResponse(from, setCookie);
}

std::string Read(const CookieStore& store, bool withHttpOnly, const std::string& url = "http://market.localhost") {
  std::string out = "untouched";
  bool ok = withHttpOnly ? store.GetCookiesWithHttpOnly(url, out) : store.GetCookies(url, out);
  EXPECT_EQ(ok, !out.empty());
  return out;
}

TEST(CookieStoreReads, HttpOnlyOnlyInTheSecondReadAndSecureOnlyOverHttps) {
  CookieStore store;
  Receive(store, kLogin, "plain=1; Domain=market.localhost; Path=/");
  Receive(store, kLogin, "ho=2; Domain=market.localhost; Path=/; HttpOnly");
  Receive(store, kLogin, "sec=3; Domain=market.localhost; Path=/; Secure");
  EXPECT_EQ(Read(store, false), "plain=1");
  EXPECT_EQ(Read(store, true), "plain=1; ho=2");
  EXPECT_EQ(Read(store, true, "https://market.localhost"), "plain=1; ho=2; sec=3");
}

TEST(CookieStoreReads, OnlyCookiesTheAddressWouldGet) {
  CookieStore store;
  Receive(store, kLogin, "hostonly=1; Path=/");                               // login.market.localhost only
  Receive(store, kLogin, "deep=1; Domain=market.localhost; Path=/member");    // longer path
  Receive(store, kLogin, "gone=1; Domain=market.localhost; Path=/; Max-Age=0");
  EXPECT_EQ(Read(store, true), "");
  EXPECT_EQ(Read(store, true, "https://login.market.localhost/member/x"), "deep=1; hostonly=1");
}

TEST(CookieStoreReads, EachReadFailsAsAWholeWhenItsTextWithTheZeroExceeds3000Bytes) {
  // "a=" + value: 2999 bytes fit with the terminating zero, 3000 do not.
  struct Case {
    size_t plainLen;    // length of the pair "a=..."
    size_t httpOnlyLen; // length of the pair "h=...", 0 for none; joined by "; "
    bool firstFits, secondFits;
  } cases[] = {
      {2999, 0, true, true},
      {3000, 0, false, false},
      {1000, 1995, true, true},    // 1000 + 2 + 1995 = 2997
      {1000, 1997, true, true},    // 2999
      {1000, 1998, true, false},   // 3000: only the read with HttpOnly fails
  };
  for (const Case& c : cases) {
    CookieStore store;
    Receive(store, kLogin, "a=" + std::string(c.plainLen - 2, 'x') + "; Domain=market.localhost; Path=/");
    if (c.httpOnlyLen) {
      Receive(store, kLogin, "h=" + std::string(c.httpOnlyLen - 2, 'y') + "; Domain=market.localhost; Path=/; HttpOnly");
    }
    std::string a, b;
    EXPECT_EQ(store.GetCookies("http://market.localhost", a), c.firstFits) << c.plainLen << "/" << c.httpOnlyLen;
    EXPECT_EQ(store.GetCookiesWithHttpOnly("http://market.localhost", b), c.secondFits)
        << c.plainLen << "/" << c.httpOnlyLen;
    EXPECT_EQ(a.size(), c.firstFits ? c.plainLen : 0u);
    EXPECT_EQ(b.size(), c.secondFits ? c.plainLen + (c.httpOnlyLen ? c.httpOnlyLen + 2 : 0) : 0u);
  }
}

TEST(CookieStoreWrite, OddPastExpiryRemovesHostCookieAndDomainCookieSeparately) {
  const std::string data = "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/;";
  CookieStore store;
  store.StoreFromResponse(QUrl("http://market.localhost/"), "t=1; Path=/");  // host-only
  Receive(store, kLogin, "t=2; Domain=market.localhost; Path=/");
  Receive(store, kLogin, "t=3; Path=/");  // host-only on another host
  ASSERT_EQ(store.AllCookies().size(), 3);

  EXPECT_TRUE(store.SetCookie("http://market.localhost", "t", data));
  EXPECT_EQ(Read(store, true), "t=2");
  EXPECT_TRUE(store.SetCookie("http://market.localhost", "t", data + " domain=market.localhost"));
  EXPECT_EQ(Read(store, true), "");
  ASSERT_EQ(store.AllCookies().size(), 1);
  EXPECT_EQ(store.AllCookies()[0].domain(), "login.market.localhost");
}

TEST(CookieStoreWrite, FutureExpirySetsAndForeignDomainIsRefused) {
  CookieStore store;
  EXPECT_TRUE(store.SetCookie("http://market.localhost", "k", "v; expires=Fri, 1-Jan-2100 1:1:1 GMT; path=/;"));
  EXPECT_EQ(Read(store, false), "k=v");
  EXPECT_FALSE(store.SetCookie("http://market.localhost", "k", "w; path=/; domain=other.localhost"));
  EXPECT_FALSE(store.SetCookie("http://market.localhost", "k", "w\nx=1"));
  EXPECT_FALSE(store.SetCookie("not a url", "k", "w"));
  EXPECT_EQ(Read(store, false), "k=v");
}

// A peer that records what the listener told it.
struct Peer {
  std::vector<std::string> events;
  CookieStore::Listener Listener() {
    return {[this](const QNetworkCookie& c) { events.push_back("+" + c.name().toStdString() + "=" + c.value().toStdString()); },
            [this](const QNetworkCookie& c) { events.push_back("-" + c.name().toStdString() + "=" + c.value().toStdString()); }};
  }
};

QNetworkCookie Cookie(const char* name, const char* value, const char* domain = ".market.localhost") {
  QNetworkCookie c(name, value);
  c.setDomain(QString::fromLatin1(domain));
  c.setPath("/");
  return c;
}

TEST(CookieStoreSync, OwnChangesAreReportedAndPeerChangesAreNot) {
  CookieStore store;
  Peer peer;
  store.SetListener(peer.Listener());
  Receive(store, kLogin, "a=1; Domain=market.localhost; Path=/");
  Receive(store, kLogin, "a=1; Domain=market.localhost; Path=/");  // nothing new
  store.SetCookie("http://market.localhost", "a", "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/; domain=market.localhost");
  store.SetCookie("http://market.localhost", "a", "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/;");  // nothing there
  EXPECT_EQ(peer.events, (std::vector<std::string>{"+a=1", "-a=1"}));

  peer.events.clear();
  store.PeerAdded(Cookie("b", "2"));
  EXPECT_EQ(Read(store, false), "b=2");
  store.PeerRemoved(Cookie("b", "2"));
  EXPECT_EQ(Read(store, false), "");
  EXPECT_TRUE(peer.events.empty());
}

TEST(CookieStoreSync, PeersEchoIsIgnoredEvenWhenANewerValueArrivedMeanwhile) {
  CookieStore store;
  Peer peer;
  store.SetListener(peer.Listener());
  Receive(store, kLogin, "a=1; Domain=market.localhost; Path=/");
  Receive(store, kLogin, "a=2; Domain=market.localhost; Path=/");
  // The peer now reports what it was given, late: a=1 added, a=1 overwritten, a=2 added.
  store.PeerAdded(Cookie("a", "1"));
  EXPECT_EQ(Read(store, false), "a=2");
  store.PeerRemoved(Cookie("a", "1"));
  EXPECT_EQ(Read(store, false), "a=2");
  store.PeerAdded(Cookie("a", "2"));
  EXPECT_EQ(Read(store, false), "a=2");
  EXPECT_EQ(peer.events, (std::vector<std::string>{"+a=1", "+a=2"}));

  // A page of the peer then changes the cookie itself: that is news, and not reported back.
  store.PeerRemoved(Cookie("a", "2"));
  store.PeerAdded(Cookie("a", "3"));
  EXPECT_EQ(Read(store, false), "a=3");
  EXPECT_EQ(peer.events.size(), 2u);
}

TEST(CookieStoreSync, PeerHttpOnlyAndHostOnlyCookiesKeepTheirKind) {
  CookieStore store;
  QNetworkCookie ho = Cookie("sid", "s");
  ho.setHttpOnly(true);
  store.PeerAdded(ho);
  store.PeerAdded(Cookie("host", "h", "login.market.localhost"));
  EXPECT_EQ(Read(store, false), "");
  EXPECT_EQ(Read(store, true), "sid=s");
  EXPECT_EQ(store.CookieHeaderFor(QUrl("https://login.market.localhost/")), "sid=s; host=h");
}

}  // namespace
}  // namespace rovanta

namespace rovanta {
namespace {

// Over plain http a reply sets no Secure cookie and leaves a stored Secure cookie of the same name
// alone, whether it sets or expires it; cookies without Secure stay reachable, so the logout's
// "http://" expiry still removes them.
TEST(CookieStoreSecure, PlainHttpNeitherPlantsNorReplacesNorExpiresASecureCookie) {
  const QUrl plain("http://err.market.localhost/error2.html");
  struct Case {
    const char* what;
    const char* setCookie;
    const char* afterwards;  // the https read of the whole domain
  } cases[] = {
      {"new Secure cookie", "fresh=1; Domain=market.localhost; Path=/; Secure", "sid=good; t=1"},
      {"Secure namesake", "sid=forged; Domain=market.localhost; Path=/; Secure", "sid=good; t=1"},
      {"plain namesake", "sid=forged; Domain=market.localhost; Path=/", "sid=good; t=1"},
      {"plain namesake on a deeper path", "sid=forged; Domain=market.localhost; Path=/member", "sid=good; t=1"},
      {"host-only namesake", "sid=forged; Path=/", "sid=good; t=1"},
      {"expiry of the Secure one", "sid=deleted; Domain=market.localhost; Path=/; Max-Age=0", "sid=good; t=1"},
      {"cookie without Secure", "t=2; Domain=market.localhost; Path=/", "sid=good; t=2"},
      {"expiry without Secure", "t=deleted; Domain=market.localhost; Path=/; Max-Age=0", "sid=good"},
  };
  for (const Case& c : cases) {
    CookieStore store;
    Receive(store, kLogin, "sid=good; Domain=market.localhost; Path=/; Secure");
    Receive(store, kLogin, "t=1; Domain=market.localhost; Path=/");
    Receive(store, plain, c.setCookie);
    EXPECT_EQ(Read(store, true, "https://err.market.localhost/member/"), c.afterwards) << c.what;
  }

  // The logout's write through the "http://" form of the domain.
  CookieStore store;
  Receive(store, kLogin, "sid=good; Domain=market.localhost; Path=/; Secure");
  Receive(store, kLogin, "t=1; Domain=market.localhost; Path=/");
  EXPECT_TRUE(store.SetCookie("http://market.localhost", "t",
                              "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/; domain=market.localhost"));
  EXPECT_FALSE(store.SetCookie("http://market.localhost", "sid", "forged; path=/; domain=market.localhost"));
  EXPECT_EQ(Read(store, true, "https://market.localhost"), "sid=good");
}

}  // namespace
}  // namespace rovanta

namespace rovanta {
namespace {

// The transfer worker must never reach the store: builds with thread checks stop at once.
TEST(CookieStoreDeathTest, AnotherThreadIsStoppedWhereThreadsAreChecked) {
#if defined(ROVANTA_THREAD_CHECKS)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CookieStore store;
  std::string out;
  EXPECT_DEATH(std::thread([&] { (void)store.GetCookies("https://www.market.test/", out); }).join(),
               "the cookie store used from a thread that does not own it");
  EXPECT_TRUE(store.SetCookie("https://www.market.test/", "a", "1")) << "its own thread goes on";
#else
  GTEST_SKIP() << "this build does not check threads";
#endif
}

}  // namespace
}  // namespace rovanta
