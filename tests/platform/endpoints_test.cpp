#include "platform/endpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

TEST(Endpoints, WithoutTheFileEveryPlaceIsTheRealMarketplaces) {
  TempDir dir;
  const Endpoints e = LoadEndpoints(dir.path());
  const Endpoints d = DefaultEndpoints();
  for (auto field : {&Endpoints::home, &Endpoints::login, &Endpoints::security, &Endpoints::archive, &Endpoints::error,
                     &Endpoints::trade, &Endpoints::rating, &Endpoints::avatar, &Endpoints::cookieDomain})
    EXPECT_EQ(e.*field, d.*field);
  EXPECT_EQ(e.caFile, "") << "no extra CA is trusted unless the file names one";
}

// One key of the file at a time, in the section and spelling a settings file may have.
struct KeyCase {
  const char* lines;                 // the file's content
  std::string Endpoints::*field;
  std::string expected;              // empty: the field keeps its default
  const char* why;
};

TEST(Endpoints, EachKeyIsReadOrKeepsItsDefaultWhenItCannotNameAHost) {
  const std::vector<KeyCase> cases = {
      {"[ENDPOINTS]\r\nhome = home.market.localhost:8443\r\n", &Endpoints::home, "home.market.localhost:8443",
       "section names ignore case; blanks around the value go"},
      {"[endpoints]\nlogin=login.market.localhost:8443\n", &Endpoints::login, "login.market.localhost:8443", "LF lines"},
      {"[endpoints]\r\nsecurity=sec.market.localhost:8443\r\n", &Endpoints::security, "sec.market.localhost:8443", "security"},
      {"[endpoints]\r\narchive=archive.market.localhost:8443\r\n", &Endpoints::archive, "archive.market.localhost:8443", "archive"},
      {"[endpoints]\r\nerror=err.market.localhost:8443\r\n", &Endpoints::error, "err.market.localhost:8443", "error"},
      {"[endpoints]\r\ntrade=trade.market.localhost:8443\r\n", &Endpoints::trade, "trade.market.localhost:8443", "trade"},
      {"[endpoints]\r\nrating=127.0.0.1:9443\r\n", &Endpoints::rating, "127.0.0.1:9443", "an address with a port is a host"},
      {"[endpoints]\r\navatar=avatar.market.localhost:8443\r\n", &Endpoints::avatar, "avatar.market.localhost:8443", "avatar"},
      {"[endpoints]\r\ncookie_domain=market.localhost\r\n", &Endpoints::cookieDomain, "market.localhost", "cookie domain"},
      {"[tls]\nca_file=/tmp/sandbox/ca.pem\n", &Endpoints::caFile, "/tmp/sandbox/ca.pem", "an absolute CA path stays"},
      {"[endpoints]\r\nhome=evil.example/path?\r\n", &Endpoints::home, "", "a path is no host"},
      {"[endpoints]\r\nlogin=user@host\r\n", &Endpoints::login, "", "user information is no host"},
      {"[endpoints]\r\nsecurity=two words\r\n", &Endpoints::security, "", "a blank is no host"},
      {"[endpoints]\r\narchive=host:0\r\n", &Endpoints::archive, "", "port 0"},
      {"[endpoints]\r\nerror=host:70000\r\n", &Endpoints::error, "", "a port beyond 65535"},
      {"[endpoints]\r\ntrade=host:\r\n", &Endpoints::trade, "", "an empty port"},
      {"[endpoints]\r\ncookie_domain=market.localhost:8443\r\n", &Endpoints::cookieDomain, "", "a domain has no port"},
  };
  const Endpoints d = DefaultEndpoints();
  for (const auto& c : cases) {
    TempDir dir;
    TempDir::Write(dir.File("endpoints.ini"), c.lines);
    const Endpoints e = LoadEndpoints(dir.path());
    EXPECT_EQ(e.*c.field, c.expected.empty() ? d.*c.field : c.expected) << c.why;
  }
}

TEST(Endpoints, ARelativeCaFileIsTakenFromTheProgramDirectory) {
  TempDir dir;
  TempDir::Write(dir.File("endpoints.ini"), "[tls]\r\nca_file=certs/ca.pem\r\n");
  EXPECT_EQ(LoadEndpoints(dir.path()).caFile, dir.path() + "/certs/ca.pem");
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
