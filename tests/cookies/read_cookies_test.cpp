/*
 * Checks how one cookie list is built from two reads of the same http address, the first plain and
 * the second with HttpOnly cookies included. A store replaying scripted answers covers the merging
 * rules and records the reads asked of it. The real store then shows which cookies reach the list
 * and what an oversized read does to it.
 */
#include "cookies/read_cookies.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "cookie_test_stores.h"

namespace rovanta {
namespace {

using test::ScriptedReadsStore;

TEST(ReadCookies, MergesTheTwoReadsAsTheCookieReaderDoes) {
  std::nullopt_t fails = std::nullopt;
  struct Case {
    const char* what;
    // No value means that the read failed. When both succeed, the second leads and the first only
    // adds names it lacks: "p=1; q=9" with "q=1" gives "q=1; p=1", and q=9 is lost.
    std::optional<std::string> plain, withHttpOnly;
    const char* list;
  } cases[] = {
      {"both reads fail", fails, fails, ""},
      {"second read's order, HttpOnly pair in place", "a=1; b=2", "a=1; h=3; b=2", "a=1; h=3; b=2"},
      {"second read fails, first delivers", "x=1; y=2", fails, "x=1; y=2"},
      {"first read fails, second delivers", fails, "x=1", "x=1"},
      {"names only the first read had follow", "p=1; q=9", "q=1", "q=1; p=1"},
      {"a name twice in the first read: first pair only", "p=1; p=2", "q=1", "q=1; p=1"},
      {"=deleted dropped, other endings kept", fails, "a=deleted; b=undeleted; c=2", "b=undeleted; c=2"},
      {"identical pairs once, same name other value kept", fails, "a=1; a=1; a=2; b=3; a=1", "a=1; a=2; b=3"},
      {"blanks removed, values included", fails, " a = x y ; b=\xA1\xA1z", "a=xy; b=z"},
      {"a pair without = is its own name", "flag", "flag", "flag"},
      {"a double-byte value keeps its bytes", fails, "n=\xB0\x41\xD6\xD0", "n=\xB0\x41\xD6\xD0"},
  };
  for (const Case& c : cases) {
    ScriptedReadsStore store;
    store.plain = c.plain;
    store.withHttpOnly = c.withHttpOnly;
    EXPECT_EQ(ReadCookies(store, "market.localhost"), c.list) << c.what;
    // Both reads are made even when the first fails, the plain one first.
    EXPECT_EQ(store.reads, (std::vector<std::string>{"plain http://market.localhost", "httponly http://market.localhost"}))
        << c.what;
  }
}

TEST(ReadCookies, ReadsTheSharedStoreWithHttpOnlyButWithoutSecureOrOtherHosts) {
  CookieStore store;
  const QUrl login("https://login.market.localhost/member/login.jhtml");
  store.StoreFromResponse(login, "sid=s1; Domain=market.localhost; Path=/; HttpOnly");
  store.StoreFromResponse(login, "nick=n; Domain=market.localhost; Path=/");
  store.StoreFromResponse(login, "tok=t; Domain=market.localhost; Path=/; Secure");
  store.StoreFromResponse(login, "lgc=x; Path=/");  // host-only cookie of the login host
  store.StoreFromResponse(login, "v=deleted; Domain=market.localhost; Path=/");
  // sid leads although the plain read lacks it, since the read with HttpOnly sets the order. v is
  // dropped for its value.
  EXPECT_EQ(ReadCookies(store, "market.localhost"), "sid=s1; nick=n");
  EXPECT_EQ(ReadCookies(store, "other.localhost"), "");
}

// "big=" and its 2994 bytes make 2998, but "a=1; " before them brings the read to 3003. It is then
// dropped whole, not cut, and a=1 comes from the plain read.
TEST(ReadCookies, AReadThatDoesNotFitContributesNothing) {
  CookieStore store;
  const QUrl login("https://login.market.localhost/");
  store.StoreFromResponse(login, "a=1; Domain=market.localhost; Path=/");
  // Pushes only the read with HttpOnly cookies past 3000 bytes.
  store.StoreFromResponse(login, "big=" + std::string(2994, 'x') + "; Domain=market.localhost; Path=/; HttpOnly");
  EXPECT_EQ(ReadCookies(store, "market.localhost"), "a=1");
}

// The search has to step over double-byte characters whole, or the second byte of one could pass
// for the equals sign.
TEST(CookieNameOf, TakesTheTrimmedTextBeforeTheFirstEquals) {
  struct Case {
    const char* pair;
    const char* name;
  } cases[] = {
      {"a=1", "a"},       {" a =1", "a"},   {"a=b=c", "a"}, {"flag", "flag"},
      {"=v", ""},         {"", ""},         {"\xA1\xA1n\xA1\xA1=v", "n"},
      {"\xB0\x3D=v", "\xB0\x3D"},  // the byte of "=" inside a double-byte character is no "="
  };
  for (const Case& c : cases) EXPECT_EQ(CookieNameOf(c.pair), c.name) << '"' << c.pair << '"';
}

}  // namespace
}  // namespace rovanta
