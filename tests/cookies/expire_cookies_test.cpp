#include "cookies/expire_cookies.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <set>

#include "cookie_test_stores.h"
#include "cookies/read_cookies.h"

namespace rovanta {
namespace {

using test::RecordingStore;

const std::string kData = "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/;";
const std::string kDomainData = kData + " domain=market.localhost";
const std::string kUrl = "http://market.localhost";

std::set<std::string> NamesLeft(const CookieStore& store) {
  std::set<std::string> names;
  for (const QNetworkCookie& c : store.AllCookies()) names.insert(c.name().toStdString());
  return names;
}

TEST(ExpireMarketplaceCookies, WithNoCookieNoWriteIsMade) {
  RecordingStore store;
  store.StoreFromResponse(QUrl("https://login.market.localhost/"), "lgc=x; Path=/");  // not read
  ExpireMarketplaceCookies(store, "market.localhost");
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(NamesLeft(store), std::set<std::string>{"lgc"});
}

TEST(ExpireMarketplaceCookies, EachNameGetsTwoWritesWithoutDomainFirstAndOnlyReadCookiesGo) {
  RecordingStore store;
  const QUrl login("https://login.market.localhost/member/login.jhtml");
  store.StoreFromResponse(login, "sid=1; Domain=market.localhost; Path=/; HttpOnly");
  store.StoreFromResponse(login, "nick=2; Domain=market.localhost; Path=/");
  store.StoreFromResponse(QUrl("http://market.localhost/"), "root=3; Path=/");  // host-only on the domain's root
  store.StoreFromResponse(login, "v=deleted; Domain=market.localhost; Path=/");  // already deleted
  store.StoreFromResponse(login, "deep=4; Domain=market.localhost; Path=/member");
  store.StoreFromResponse(login, "lgc=5; Path=/");                                 // another host's
  store.StoreFromResponse(login, "tok=6; Domain=market.localhost; Path=/; Secure");  // https only
  ASSERT_EQ(ReadCookies(store, "market.localhost"), "sid=1; nick=2; root=3");

  ExpireMarketplaceCookies(store, "market.localhost");

  std::vector<RecordingStore::Write> expected;
  for (const char* name : {"sid", "nick", "root"}) {
    expected.push_back({kUrl, name, kData});
    expected.push_back({kUrl, name, kDomainData});
  }
  EXPECT_EQ(store.writes, expected);
  EXPECT_EQ(NamesLeft(store), (std::set<std::string>{"v", "deep", "lgc", "tok"}));
  EXPECT_EQ(ReadCookies(store, "market.localhost"), "");
}

TEST(ExpireMarketplaceCookies, ANameListedTwiceIsExpiredTwice) {
  RecordingStore store;
  store.StoreFromResponse(QUrl("http://market.localhost/"), "t=host; Path=/");
  store.StoreFromResponse(QUrl("https://www.market.localhost/"), "t=domain; Domain=market.localhost; Path=/");
  ASSERT_EQ(ReadCookies(store, "market.localhost"), "t=host; t=domain");

  ExpireMarketplaceCookies(store, "market.localhost");

  std::vector<RecordingStore::Write> once = {{kUrl, "t", kData}, {kUrl, "t", kDomainData}};
  std::vector<RecordingStore::Write> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(store.writes, twice);
  EXPECT_TRUE(store.AllCookies().empty());
}

}  // namespace
}  // namespace rovanta
