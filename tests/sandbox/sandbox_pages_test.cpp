// The sandbox's pages beyond the plain session: the verification detour, logged-out answers,
// the logout cookie, the query's form check, keep-alive, the error host, the avatar, seeds,
// and the request log's exactness.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "curl_session.h"
#include "support/sandbox_process.h"
#include "test_paths.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"

namespace rovanta::test {
namespace {

std::string Std(const QJsonValue& v) { return v.toString().toStdString(); }

std::string FindOrder(const SandboxProcess& sb, const char* key, bool value) {
  for (const auto& v : sb.State().value("orders").toArray())
    if (v.toObject().value(key).toBool() == value) return Std(v.toObject().value("order"));
  return {};
}

std::string DetailUrl(const SandboxProcess& sb, const std::string& number) {
  return sb.Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm?bizOrderId=" + number);
}

// Sends exactly `request` over TLS to the sandbox (SNI and verification for `host`) and
// returns what came back until the server closed.
std::string RawTls(const SandboxProcess& sb, const std::string& host, const std::string& request) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx, sb.CaFile().c_str(), nullptr);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(sb.Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
    if (SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), int(request.size())) == int(request.size())) {
      char buf[16384];
      int n;
      while ((n = SSL_read(ssl, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    }
    SSL_free(ssl);
  }
  close(fd);
  SSL_CTX_free(ctx);
  return out;
}

TEST(SandboxPages, VerificationDetourHoldsTheDetailPageUntilTheCodeIsTyped) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  std::string held = FindOrder(*sb, "verify", true);
  std::string plain = FindOrder(*sb, "verify", false);
  ASSERT_FALSE(held.empty());
  PagePattern deal(patterns::kDealTime);

  // Other orders read at once; the held one ends on the security check, without a deal time.
  EXPECT_TRUE(deal.First(curl.Run({DetailUrl(*sb, plain)}).out));
  CurlResult refused = curl.Run({"-i", "-L", DetailUrl(*sb, held)});
  EXPECT_FALSE(deal.First(refused.out));
  EXPECT_NE(refused.out.find("Location: " + sb->Url(SandboxHost::kSecurity, "/query.htm")), std::string::npos);
  EXPECT_NE(refused.Body().find(sb->SecurityCode()), std::string::npos) << "the page shows the code to type";

  // The tool's browser goes to the bare detail page: it lands on the check.
  CurlResult bare = curl.Run({"-i", sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm")});
  EXPECT_EQ(bare.Status(), 302);
  EXPECT_NE(bare.Head().find("Location: " + sb->Url(SandboxHost::kSecurity, "/query.htm")), std::string::npos);

  CurlResult wrongCode = curl.Run({"-i", "-d", "checkCode=0000", sb->Url(SandboxHost::kSecurity, "/query.htm")});
  EXPECT_EQ(wrongCode.Status(), 200);
  EXPECT_FALSE(sb->State().value("securityPassed").toBool());

  CurlResult passed = curl.Run({"-i", "-d", "checkCode=" + sb->SecurityCode(), sb->Url(SandboxHost::kSecurity, "/query.htm")});
  EXPECT_EQ(passed.Status(), 302);
  EXPECT_NE(passed.Head().find("Location: " + sb->Url(SandboxHost::kArchive, "/trade/detail/trade_item_detail.htm")),
            std::string::npos);
  EXPECT_EQ(curl.Run({"-i", sb->Url(SandboxHost::kArchive, "/trade/detail/trade_item_detail.htm")}).Status(), 200);

  auto after = deal.First(curl.Run({DetailUrl(*sb, held)}).out);
  ASSERT_TRUE(after);
  EXPECT_FALSE((*after)[1].empty());
  // Once passed, the bare detail page goes straight on to the archived one.
  CurlResult bareAfter = curl.Run({"-i", sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm")});
  EXPECT_NE(bareAfter.Head().find("Location: " + sb->Url(SandboxHost::kArchive, "/trade/detail/trade_item_detail.htm")),
            std::string::npos);
}

TEST(SandboxPages, LoggedOutTheQueryIsEmptyAndPagesSendToTheLogin) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  std::string number = FindOrder(*sb, "buyerRated", false);
  CurlResult q = curl.Query(1);
  EXPECT_EQ(q.Status(), 200);
  EXPECT_TRUE(q.Body().empty());
  const std::string login = "Location: " + sb->Url(SandboxHost::kLogin, "/member/login.jhtml");
  for (const std::string& url :
       {sb->Url(SandboxHost::kHome, "/my_taobao.htm"), sb->Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm"),
        DetailUrl(*sb, number), sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + number),
        sb->Url(SandboxHost::kRating, "/myRate.htm")}) {
    CurlResult r = curl.Run({"-i", url});
    EXPECT_EQ(r.Status(), 302) << url;
    EXPECT_NE(r.Head().find(login), std::string::npos) << url;
  }
  // A wrong password logs nobody in.
  CurlResult bad = curl.Run({"-i", "--data-urlencode", "TPL_username=" + sb->SellerNick(), "--data-urlencode", "TPL_password=nope",
                             sb->Url(SandboxHost::kLogin, "/member/login.jhtml")});
  EXPECT_EQ(bad.Status(), 200);
  EXPECT_EQ(bad.Head().find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(sb->State().value("sessions").toInt(), 0);
}

TEST(SandboxPages, ExpiringTheCookieWithoutSecureOrForgettingSessionsLogsOut) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  ASSERT_FALSE(curl.Query(1).Body().empty());

  // Drop the one login cookie that the "http://" form of the cookie domain reaches.
  std::ifstream in(curl.Jar());
  std::stringstream kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("\tt\t") == std::string::npos) kept << line << "\n";
  in.close();
  std::ofstream(curl.Jar(), std::ios::trunc) << kept.str();
  EXPECT_TRUE(curl.Query(1).Body().empty());

  ASSERT_TRUE(curl.LogIn());
  ASSERT_FALSE(curl.Query(1).Body().empty());
  sb->ForgetSessions();
  EXPECT_TRUE(curl.Query(1).Body().empty());
}

TEST(SandboxPages, QueryWithoutTheToolsFormFieldsGetsNoOrderBlock) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  const std::string good = curl.QueryBody(1);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    return s.replace(s.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"seller id of another", replaced("sellerNumID=" + sb->SellerUserId(), "sellerNumID=1")},
      {"page 0", replaced("pageNum=1&", "pageNum=0&")},
      {"field missing", replaced("&isQueryMore=", "")},
      {"fields swapped", replaced("order=desc&order_type=orderList", "order_type=orderList&order=desc")},
      {"other value", replaced("commentStatus=I_HAS_NOT_COMMENT", "commentStatus=ALL")},
  };
  for (const auto& c : cases) {
    CurlResult r = curl.Run({"-H", "Content-Type: application/x-www-form-urlencoded", "--data-binary", "@" + curl.BodyFile(c.body),
                             sb->Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm?ommentStatus=I_HAS_NOT_COMMENT")});
    EXPECT_FALSE(r.out.empty()) << c.name;
    EXPECT_EQ(r.out.find("mainOrders"), std::string::npos) << c.name;
  }
  // The keep-alive GET of the same page is a full page with the first result page.
  CurlResult keepAlive = curl.Run({sb->Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm")});
  EXPECT_EQ(PagePattern(patterns::kOrder).Count(keepAlive.out), 15u);
}

TEST(SandboxPages, RequestsOnOneConnectionShareItAndTheLogSaysSo) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  std::string url = sb->Url(SandboxHost::kLogin, "/member/login.jhtml");
  ASSERT_EQ(curl.Run({url, url, url}).exitCode, 0);
  ASSERT_EQ(curl.Run({url}).exitCode, 0);
  auto log = sb->RequestLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].connection, log[1].connection);
  EXPECT_EQ(log[1].connection, log[2].connection);
  EXPECT_NE(log[2].connection, log[3].connection);
  EXPECT_EQ(log[0].seq + 3, log[3].seq);
  sb->ClearLog();
  EXPECT_TRUE(sb->RequestLog().empty());
}

TEST(SandboxPages, LogKeepsHeadersInTheirOrderAndBodiesByteForByte) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  const std::string host = sb->HostName(SandboxHost::kRating);
  static const char kBody[] = "a=%B0%A1&b=\xE5\x95\x8A\x00\xff\r\nx";
  const std::string body(kBody, sizeof kBody - 1);  // a zero byte inside
  std::string request = "POST /remarkBuyer.jhtml?tradeID=1&x=%20 HTTP/1.1\r\n"
                        "zeta: 1\r\n"
                        "Host: " + sb->Host(SandboxHost::kRating) + "\r\n"
                        "Accept-Encoding: gzip, deflate\r\n"
                        "alpha:  two  words \r\n"
                        "Cookie: a=1; b=2\r\n"
                        "Zeta: 3\r\n"
                        "Content-Length: " + std::to_string(body.size()) + "\r\n"
                        "Connection: close\r\n\r\n" + body;
  std::string reply = RawTls(*sb, host, request);
  ASSERT_EQ(reply.rfind("HTTP/1.1 302", 0), 0u) << reply.substr(0, 200);

  // And a chunked body arrives de-chunked.
  std::string chunked = "POST /member/login.jhtml HTTP/1.1\r\nHost: " + sb->Host(SandboxHost::kLogin) +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\nTPL_\r\n9\r\nusername=\r\n0\r\n\r\n";
  ASSERT_FALSE(RawTls(*sb, sb->HostName(SandboxHost::kLogin), chunked).empty());

  auto log = sb->RequestLog();
  ASSERT_EQ(log.size(), 2u);
  const SandboxRequest& r = log[0];
  EXPECT_EQ(r.scheme, "https");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/remarkBuyer.jhtml?tradeID=1&x=%20");
  EXPECT_EQ(r.path, "/remarkBuyer.jhtml");
  EXPECT_EQ(r.query, "tradeID=1&x=%20");
  EXPECT_EQ(r.hostLabel, "rate");
  std::vector<std::pair<std::string, std::string>> headers = {
      {"zeta", "1"}, {"Host", sb->Host(SandboxHost::kRating)}, {"Accept-Encoding", "gzip, deflate"},
      {"alpha", "two  words"}, {"Cookie", "a=1; b=2"}, {"Zeta", "3"},
      {"Content-Length", std::to_string(body.size())}, {"Connection", "close"}};
  EXPECT_EQ(r.headers, headers);
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.Cookie("b"), "2");
  EXPECT_EQ(log[1].body, "TPL_username=");
}

TEST(SandboxPages, AdminHostTakesControlCommandsWithoutTellingThePassword) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  std::string admin = "https://admin.market.localhost:" + std::to_string(sb->Port()) + "/";
  CurlResult r = curl.Run({"--data-binary", "fault detail empty times=1\nseed\nnonsense", admin});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("ok\nok {", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find(sb->Password()), std::string::npos);
  EXPECT_NE(r.out.find("\nerror unknown command nonsense\n"), std::string::npos);
  CurlResult state = curl.Run({admin});
  EXPECT_NE(state.out.find("\"faults\":[{\"target\":\"detail\""), std::string::npos) << state.out.substr(0, 300);
  // The admin host's requests stay out of the log.
  for (const auto& req : sb->RequestLog()) EXPECT_NE(req.hostLabel, "admin");
  EXPECT_TRUE(curl.Run({sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm?bizOrderId=1")}).out.empty());
}

TEST(SandboxPages, ErrorHostIsPlainHttpOnItsOwnPort) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  std::string url = sb->Url(SandboxHost::kError, "/error2.html");
  EXPECT_EQ(url.rfind("http://err.market.localhost:", 0), 0u);
  CurlResult r = curl.Run({"-i", url});
  EXPECT_EQ(r.Status(), 200) << r.err;
  EXPECT_EQ(sb->RequestLog().back().scheme, "http");
  // A page that sends the browser there.
  CurlResult go = curl.Run({"-i", sb->Url(SandboxHost::kHome, "/error.htm")});
  EXPECT_NE(go.Head().find("Location: " + url), std::string::npos);
}

TEST(SandboxPages, AvatarIsAPngOrAJpegAsSwitched) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  std::string url = sb->Url(SandboxHost::kAvatar, "/avatar/getAvatar.do?userId=" + sb->SellerUserId() + "&width=80&height=80&type=sns");
  CurlResult png = curl.Run({"-i", url});
  EXPECT_NE(png.Head().find("Content-Type: image/png"), std::string::npos);
  EXPECT_EQ(png.Body().substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(sb->Command("avatar jpeg"), "ok");
  CurlResult jpeg = curl.Run({"-i", url});
  EXPECT_NE(jpeg.Head().find("Content-Type: image/jpeg"), std::string::npos);
  EXPECT_EQ(jpeg.Body().substr(0, 3), "\xFF\xD8\xFF");
}

TEST(SandboxPages, SmallSeedGivesItsOwnSellerAndOrders) {
  auto sb = SandboxProcess::Start(std::string(kDataDir) + "/sandbox/small_seed.json");
  ASSERT_TRUE(sb);
  EXPECT_EQ(sb->SellerNick(), "测试卖家");
  EXPECT_EQ(sb->SellerUserId(), "1001");
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  CurlResult q = curl.Query(1);
  auto orders = PagePattern(patterns::kOrder).All(q.Body());
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0][2], "200");  // newest deal first
  EXPECT_EQ(orders[1][2], "100");
  // A three-item order: three item groups, their keys as seeded.
  CurlResult form = curl.Run({sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=100")});
  auto items = PagePattern(patterns::kRatingItem).All(form.out);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0][1], "101");
  EXPECT_EQ(items[2][1], "103");
  CurlResult avatar = curl.Run({sb->Url(SandboxHost::kAvatar, "/avatar/getAvatar.do?userId=1001&width=80&height=80&type=sns")});
  EXPECT_EQ(avatar.out.substr(0, 2), "\xFF\xD8");
}

TEST(SandboxPages, UnusableSeedStopsTheSandboxWithAMessage) {
  const std::string exe = kSandboxExe;
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"not json", "{ seller: }"},
      {"no password", R"({"seller":{"nick":"a","userId":"1"},"orders":[]})"},
      {"order without items", R"({"seller":{"nick":"a","userId":"1","password":"p"},"orders":[{"order":"1","buyer":"b","items":[]}]})"},
      {"bad deal time", R"({"seller":{"nick":"a","userId":"1","password":"p"},"orders":[{"order":"1","buyer":"b","dealAgo":"3x","items":[{"title":"t"}]}]})"},
      {"order twice", R"({"seller":{"nick":"a","userId":"1","password":"p"},"orders":[{"order":"1","buyer":"b","items":[{"title":"t"}]},{"order":"1","buyer":"b","items":[{"title":"t"}]}]})"},
  };
  char dir[] = "/tmp/rovanta-seed-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  for (const auto& c : cases) {
    std::string seed = std::string(dir) + "/seed.json";
    std::ofstream(seed, std::ios::trunc) << c.text;
    std::string cmd = exe + " --port 0 --state " + dir + "/state --seed " + seed + " > " + dir + "/out 2> " + dir + "/err";
    int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name;
    std::ifstream err(std::string(dir) + "/err");
    std::stringstream s;
    s << err.rdbuf();
    EXPECT_NE(s.str().find("rovanta-sandbox: "), std::string::npos) << c.name;
  }
  EXPECT_EQ(std::system((std::string("rm -rf ") + dir).c_str()), 0);
}

TEST(SandboxPages, AnswersHundredsOfKeptAliveRequestsQuickly) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  std::string config;
  for (int i = 0; i < 300; ++i)
    config += "url = \"" + sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm?bizOrderId=" +
                                                            FindOrder(*sb, "buyerRated", true)) + "\"\noutput = /dev/null\n";
  std::string file = curl.BodyFile(config);
  auto start = std::chrono::steady_clock::now();
  CurlResult r = curl.Run({"-K", file});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto log = sb->RequestLog();
  ASSERT_EQ(log.size(), 301u);
  EXPECT_EQ(log[1].connection, log[300].connection);
  EXPECT_LT(seconds, 10.0);
  std::printf("300 kept-alive detail requests: %.3f s\n", seconds);
}

}  // namespace
}  // namespace rovanta::test
