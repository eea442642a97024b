#include "platform/endpoints.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

TEST(Endpoints, MissingFileGivesTheRealMarketplace) {
  TempDir dir;
  Endpoints e = LoadEndpoints(dir.path());
  EXPECT_EQ(e.home, "i.taobao.com");
  EXPECT_EQ(e.login, "login.taobao.com");
  EXPECT_EQ(e.security, "sec.taobao.com");
  EXPECT_EQ(e.archive, "tradearchive.taobao.com");
  EXPECT_EQ(e.error, "err.taobao.com");
  EXPECT_EQ(e.trade, "trade.taobao.com");
  EXPECT_EQ(e.rating, "rate.taobao.com");
  EXPECT_EQ(e.avatar, "wwc.alicdn.com");
  EXPECT_EQ(e.cookieDomain, "taobao.com");
  EXPECT_EQ(e.caFile, "");
}

TEST(Endpoints, EveryKeyIsRead) {
  TempDir dir;
  TempDir::Write(dir.File("endpoints.ini"),
                 "[ENDPOINTS]\r\n"
                 "home = home.market.localhost:8443\r\n"
                 "login=login.market.localhost:8443\r\n"
                 "security=sec.market.localhost:8443\r\n"
                 "archive=archive.market.localhost:8443\r\n"
                 "error=err.market.localhost:8443\r\n"
                 "trade=trade.market.localhost:8443\r\n"
                 "rating=rate.market.localhost:8443\r\n"
                 "avatar=avatar.market.localhost:8443\r\n"
                 "cookie_domain=market.localhost\r\n"
                 "[tls]\n"
                 "ca_file=/tmp/sandbox/ca.pem\n");
  Endpoints e = LoadEndpoints(dir.path());
  EXPECT_EQ(e.home, "home.market.localhost:8443");
  EXPECT_EQ(e.login, "login.market.localhost:8443");
  EXPECT_EQ(e.security, "sec.market.localhost:8443");
  EXPECT_EQ(e.archive, "archive.market.localhost:8443");
  EXPECT_EQ(e.error, "err.market.localhost:8443");
  EXPECT_EQ(e.trade, "trade.market.localhost:8443");
  EXPECT_EQ(e.rating, "rate.market.localhost:8443");
  EXPECT_EQ(e.avatar, "avatar.market.localhost:8443");
  EXPECT_EQ(e.cookieDomain, "market.localhost");
  EXPECT_EQ(e.caFile, "/tmp/sandbox/ca.pem");
}

TEST(Endpoints, MissingOrUnusableValuesKeepTheirDefaults) {
  TempDir dir;
  TempDir::Write(dir.File("endpoints.ini"),
                 "[endpoints]\r\n"
                 "home=evil.example/path?\r\n"
                 "login=user@host\r\n"
                 "security=two words\r\n"
                 "archive=host:0\r\n"
                 "error=host:70000\r\n"
                 "trade=host:\r\n"
                 "rating=127.0.0.1:9443\r\n"
                 "cookie_domain=market.localhost:8443\r\n"
                 "[tls]\r\n"
                 "ca_file=certs/ca.pem\r\n");
  Endpoints e = LoadEndpoints(dir.path());
  Endpoints d = DefaultEndpoints();
  EXPECT_EQ(e.home, d.home);
  EXPECT_EQ(e.login, d.login);
  EXPECT_EQ(e.security, d.security);
  EXPECT_EQ(e.archive, d.archive);
  EXPECT_EQ(e.error, d.error);
  EXPECT_EQ(e.trade, d.trade);
  EXPECT_EQ(e.rating, "127.0.0.1:9443");
  EXPECT_EQ(e.avatar, d.avatar);
  EXPECT_EQ(e.cookieDomain, d.cookieDomain);
  EXPECT_EQ(e.caFile, dir.path() + "/certs/ca.pem");  // relative to the program directory
}

// The marketplace's zone: UTC+8 unless the installation names another that exists.
TEST(Endpoints, TheMarketsZoneIsUtcPlusEightUnlessSetToAZoneThatExists) {
  EXPECT_EQ(LoadEndpoints(TempDir().path()).utcOffsetMinutes, 480);
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"+08:00", 480}, {"-05:30", -330}, {"+14:00", 840}, {"-12:00", -720}, {"+00:00", 0},
      {"+14:01", 480},  // no zone is that far east
      {"-12:30", 480}, {"+8", 480}, {"08:00", 480}, {"+08:60", 480}, {"", 480},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TempDir::Write(dir.File("endpoints.ini"), std::string("[market]\nutc_offset=") + c.value + "\n");
    EXPECT_EQ(LoadEndpoints(dir.path()).utcOffsetMinutes, c.expected) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace rovanta
