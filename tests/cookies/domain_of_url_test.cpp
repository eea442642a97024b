#include "cookies/domain_of_url.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

TEST(DomainOfUrl, ReducesUrlOrHostToItsLastTwoLabels) {
  struct Case {
    const char* input;
    const char* domain;
  } cases[] = {
      {"HTTPS://WWW.Example.COM:8080/path?q=1", "example.com"},
      {"http://trade.market.localhost:4443/trade/x.htm", "market.localhost"},
      {"market.localhost", "market.localhost"},
      {"http://a.b.c.d/", "c.d"},
      {"www.example.com.cn", "com.cn"},  // a country's second level is not recognised
      {"localhost:8080", "localhost"},
      {"http://localhost:8080/x", "localhost"},
      {"", ""},
      {"/", ""},
      {"/path?u=http://evil.Example.com/x", "example.com"},  // first "http://" anywhere counts
      {"x https://a.b.c/", "x https"},  // "https://" counts only at the very start
      {"ftp://files.example.com/", "ftp"},                  // other schemes read as a host
      {"example.com.", "example.com"},                      // a dot at the end makes no label
      {"a..b", ".b"},                                       // an empty label between two dots counts
      {"https://", ""},
      {"https://a.b.c:99", "b.c"},
  };
  for (const Case& c : cases) EXPECT_EQ(DomainOfUrl(c.input), c.domain) << '"' << c.input << '"';
}

TEST(DomainOfUrl, DoubleByteCharactersAreNotLowerCased) {
  // B0 41 is one GBK character whose trail byte is the code of "A".
  EXPECT_EQ(DomainOfUrl("http://WWW.\xB0\x41.COM/"), "\xB0\x41.com");
}

}  // namespace
}  // namespace rovanta
