// HttpRequester against small loopback servers: headers, bodies, encodings, redirects with
// cookies, time-outs and TLS failures.
#include "platform/http_requester.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/local_servers.h"
#include "platform/cookie_store.h"
#include "text/charset.h"

namespace rovanta {
namespace {

using test::Compress;
using test::MakeTlsServer;
using test::RunningServer;
using test::TlsFixture;

// What the server saw of each request.
struct Seen {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  size_t Count(const std::string& name) const { return headers.count(name); }
  std::string Get(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class Recorder {
 public:
  void Add(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mu_);
    seen_.push_back({req.method, req.path, req.body, req.headers});
  }
  std::vector<Seen> All() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }
  Seen Last() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_.empty() ? Seen{} : seen_.back();
  }

 private:
  std::mutex mu_;
  std::vector<Seen> seen_;
};

HttpOptions TrustingTestCa() {
  HttpOptions o;
  o.extraCaFile = TlsFixture("ca.pem");
  o.connectTimeoutMs = 2000;
  o.totalTimeoutMs = 5000;
  return o;
}

class HttpRequesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = MakeTlsServer();
    auto& s = *server;
    s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      rec.Add(req);
      res.set_content("echo " + req.get_header_value("Cookie"), "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      rec.Add(req);
      res.set_content(req.body, "application/octet-stream");
    });
    s.Get("/status404", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/encoded", [](const httplib::Request& req, httplib::Response& res) {
      std::string enc = req.get_param_value("enc");
      int bits = enc == "deflate" ? 15 : enc == "rawdeflate" ? -15 : 31;
      res.set_header("Content-Encoding", enc == "rawdeflate" ? "deflate" : enc == "cut" ? "gzip" : enc);
      std::string body = Compress(std::string(5000, 'x') + "\xE4\xB8\xAD", bits);
      if (enc == "cut") body.resize(body.size() / 2);
      // Not a text type, so that the server does not compress it a second time.
      res.set_content(body, "application/octet-stream");
    });
    // Login on one host, cookies for the whole domain, continue on another host.
    s.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
      rec.Add(req);
      res.set_header("Set-Cookie", "sid=abc; Domain=test.localhost; Path=/; HttpOnly; Secure");
      res.set_header("Set-Cookie", "nick=seller; Domain=test.localhost; Path=/");
      res.set_header("Set-Cookie", "hostonly=1; Path=/");
      res.set_redirect("https://www.test.localhost:" + req.get_header_value("X-Port") + "/home", 302);
    });
    s.Get("/home", [this](const httplib::Request& req, httplib::Response& res) {
      rec.Add(req);
      res.set_header("Set-Cookie", "seen=home; Path=/");
      res.set_content("home", "text/plain");
    });
    // The page compressed `n` times over, each layer named in Content-Encoding.
    s.Get("/layers", [](const httplib::Request& req, httplib::Response& res) {
      std::string body = "layered page";
      std::string names;
      for (int i = std::stoi(req.get_param_value("n")); i > 0; --i) {
        body = Compress(body, 31);
        names += names.empty() ? "gzip" : ", gzip";
      }
      res.set_header("Content-Encoding", names);
      res.set_content(body, "application/octet-stream");
    });
    // 40 MiB without a length: the body is only known too large once it has come in.
    s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        static const std::string chunk(1 << 20, 'x');
        if (offset >= (40u << 20)) {
          sink.done();
          return true;
        }
        return sink.write(chunk.data(), chunk.size());
      });
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
    s.Post("/r307", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    s.Post("/r303", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 303); });
    server_ = std::make_unique<RunningServer>(std::move(server));
  }

  std::string Url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(server_->Port()) + path;
  }

  Recorder rec;
  CookieStore store;
  std::unique_ptr<RunningServer> server_;
};

TEST_F(HttpRequesterTest, LowerCaseGetFetchesPageWithDefaultHeadersOnce) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/echo"), false);
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "echo ");
  Seen s = rec.Last();
  EXPECT_EQ(s.method, "GET");
  EXPECT_EQ(s.Count("Accept"), 1u);
  EXPECT_EQ(s.Count("User-Agent"), 1u);
  EXPECT_EQ(s.Get("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko");
  EXPECT_EQ(s.Get("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(s.Count("Expect"), 0u);
  EXPECT_EQ(s.Count("Cookie"), 0u);
}

TEST_F(HttpRequesterTest, PostHeadersGoOutOnceAsSetAndBodyAsUtf8WithItsTrueLength) {
  const std::string localBody = Utf8ToLocal("rateContents=好评，谢谢&x=1");
  const std::string utf8Body = "rateContents=好评，谢谢&x=1";
  ASSERT_NE(localBody.size(), utf8Body.size());

  HttpRequester http(store, TrustingTestCa());
  http.Open("POST", Url("localhost", "/echo"), false);
  http.SetRequestHeader("Accept", "text/html, application/xhtml+xml, image/jxr, */*");
  http.SetRequestHeader("Accept-Encoding", "gzip, deflate");
  http.SetRequestHeader("Connection", "Keep-Alive");
  // The caller counts the local text; what goes out is UTF-8.
  http.SetRequestHeader("Content-Length", std::to_string(localBody.size()));
  http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  http.SetRequestHeader("Host", "localhost:" + std::to_string(server_->Port()));
  http.SetRequestHeader("User-Agent", "Test Agent");
  http.Send(localBody);

  EXPECT_EQ(http.ResponseBody(), utf8Body);
  Seen s = rec.Last();
  EXPECT_EQ(s.method, "POST");
  EXPECT_EQ(s.body, utf8Body);
  for (const char* name : {"Accept", "Accept-Encoding", "Connection", "Content-Length", "Content-Type", "Host",
                           "User-Agent"}) {
    EXPECT_EQ(s.Count(name), 1u) << name;
  }
  EXPECT_EQ(s.Get("Accept"), "text/html, application/xhtml+xml, image/jxr, */*");
  EXPECT_EQ(s.Get("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(s.Get("Connection"), "Keep-Alive");
  EXPECT_EQ(s.Get("Content-Length"), std::to_string(utf8Body.size()));
  EXPECT_EQ(s.Get("User-Agent"), "Test Agent");
  EXPECT_EQ(s.Get("Host"), "localhost:" + std::to_string(server_->Port()));
  EXPECT_EQ(s.Count("Expect"), 0u);
}

TEST_F(HttpRequesterTest, HeaderWithLineBreakIsNotSent) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/echo"));
  http.SetRequestHeader("X-Test", "a\r\nX-Injected: 1");
  http.SetRequestHeader("Bad Name", "1");
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "echo ");
  EXPECT_EQ(rec.Last().Count("X-Injected"), 0u);
  EXPECT_EQ(rec.Last().Count("X-Test"), 0u);
}

TEST_F(HttpRequesterTest, StatusIsNotLookedAt) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/status404"));
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "not here");
}

TEST_F(HttpRequesterTest, EncodedRepliesAreDecodedWhateverTheRequestAccepted) {
  const std::string plain = std::string(5000, 'x') + "\xE4\xB8\xAD";
  struct Case {
    const char* enc;
    const char* acceptEncoding;  // nullptr: the caller sets none
  };
  for (Case c : {Case{"gzip", nullptr}, Case{"gzip", "gzip, deflate"}, Case{"gzip", "identity"},
                 Case{"deflate", nullptr}, Case{"rawdeflate", "gzip, deflate"}}) {
    HttpRequester http(store, TrustingTestCa());
    http.Open("get", Url("localhost", std::string("/encoded?enc=") + c.enc));
    if (c.acceptEncoding) http.SetRequestHeader("Accept-Encoding", c.acceptEncoding);
    http.Send();
    EXPECT_EQ(http.ResponseBody(), plain) << c.enc << " / " << (c.acceptEncoding ? c.acceptEncoding : "-");
  }
}

TEST_F(HttpRequesterTest, CutOffCompressedReplyIsAFailure) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/encoded?enc=cut"));
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "");
  EXPECT_EQ(http.LastFailure(), HttpFailure::kContentCoding);
  EXPECT_EQ(HttpFailureName(http.LastFailure()), "content-coding");
}

TEST_F(HttpRequesterTest, AtMostTwoCodingsAreUndoneAndABodyPastTheCapFailsAsAWhole) {
  struct Case {
    std::string path;
    std::string reply;
    HttpFailure failure;
  } cases[] = {
      {"/layers?n=2", "layered page", HttpFailure::kNone},
      {"/layers?n=3", "", HttpFailure::kContentCoding},
      {"/endless", "", HttpFailure::kTooLarge},
  };
  HttpRequester http(store, TrustingTestCa());
  for (const Case& c : cases) {
    http.Open("get", Url("localhost", c.path));
    http.Send();
    EXPECT_EQ(http.ResponseBody().size(), c.reply.size()) << c.path;
    EXPECT_EQ(http.ResponseBody().substr(0, 100), c.reply) << c.path;
    EXPECT_EQ(http.LastFailure(), c.failure) << c.path << ": " << http.LastFailureDetail();
  }
}

TEST_F(HttpRequesterTest, LoginRedirectStoresCookiesAtEveryHopAndTheNextHostOfTheDomainGetsThem) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("POST", Url("login.test.localhost", "/login"));
  http.SetRequestHeader("X-Port", std::to_string(server_->Port()));
  http.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  http.Send("user=a&password=b");
  EXPECT_EQ(http.ResponseBody(), "home");

  std::vector<Seen> all = rec.All();
  ASSERT_EQ(all.size(), 2u);
  // The hop after the 302 is a GET on the other host, without the form's body headers.
  EXPECT_EQ(all[1].method, "GET");
  EXPECT_EQ(all[1].path, "/home");
  EXPECT_EQ(all[1].Count("Content-Type"), 0u);
  EXPECT_EQ(all[1].Get("Host"), "www.test.localhost:" + std::to_string(server_->Port()));
  // Domain cookies of the redirecting reply travel to the new host; its host-only one does not.
  EXPECT_EQ(all[1].Get("Cookie"), "sid=abc; nick=seller");

  // A later request to a third host of the domain carries them, and the cookie of the last hop
  // stayed with its host.
  http.Open("get", Url("rate.test.localhost", "/echo"));
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "echo sid=abc; nick=seller");
  http.Open("get", Url("www.test.localhost", "/echo"));
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "echo sid=abc; nick=seller; seen=home");
}

TEST_F(HttpRequesterTest, RedirectMethodFollowsTheStatus) {
  struct Case {
    const char* path;
    const char* reply;
    const char* method;
    const char* contentLength;
  } cases[] = {
      {"/r307", "a=1", "POST", "3"},  // repeats the POST with its body
      {"/r303", "echo ", "GET", ""},  // continues as a GET without one
  };
  HttpRequester http(store, TrustingTestCa());
  for (const Case& c : cases) {
    http.Open("POST", Url("localhost", c.path));
    http.SetRequestHeader("Content-Length", "3");
    http.Send("a=1");
    EXPECT_EQ(http.ResponseBody(), c.reply) << c.path;
    EXPECT_EQ(rec.Last().method, c.method) << c.path;
    EXPECT_EQ(rec.Last().Get("Content-Length"), c.contentLength) << c.path;
  }
}

TEST_F(HttpRequesterTest, EndlessRedirectsGiveEmptyReply) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/echo"));
  http.Send();
  ASSERT_FALSE(http.ResponseBody().empty());
  http.Open("get", Url("localhost", "/loop"));
  http.Send();
  EXPECT_EQ(http.ResponseBody(), "");
  EXPECT_EQ(http.LastFailure(), HttpFailure::kTooManyRedirects);
  // A fresh Open forgets the reason, and a Send that gets its reply leaves none.
  http.Open("get", Url("localhost", "/echo"));
  EXPECT_EQ(http.LastFailure(), HttpFailure::kNone);
  http.Send();
  EXPECT_EQ(http.LastFailure(), HttpFailure::kNone);
  EXPECT_EQ(http.LastFailureDetail(), "");
}

TEST_F(HttpRequesterTest, FreshOpenDiscardsPreviousReplyAndHeaders) {
  HttpRequester http(store, TrustingTestCa());
  http.Open("get", Url("localhost", "/echo"));
  http.SetRequestHeader("X-Old", "1");
  http.Send();
  ASSERT_EQ(http.ResponseBody(), "echo ");
  http.Open("get", Url("localhost", "/echo"));
  EXPECT_EQ(http.ResponseBody(), "");
  http.Send();
  EXPECT_EQ(rec.Last().Count("X-Old"), 0u);
}

TEST_F(HttpRequesterTest, RequestsThatCannotBeMadeGiveEmptyReply) {
  struct Case {
    const char* name;
    std::string verb, url;
    bool async;
    HttpOptions options;
    HttpFailure failure;
  };
  std::vector<Case> cases = {
      {"asynchronous", "get", Url("localhost", "/echo"), true, TrustingTestCa(), HttpFailure::kRefusedAddress},
      {"not an address", "get", "no address", false, TrustingTestCa(), HttpFailure::kRefusedAddress},
      {"other scheme", "get", "file:///etc/passwd", false, TrustingTestCa(), HttpFailure::kRefusedAddress},
      {"empty verb", "", Url("localhost", "/echo"), false, TrustingTestCa(), HttpFailure::kRefusedAddress},
      {"refused connection", "get", "https://localhost:" + std::to_string(test::ClosedPort()) + "/", false,
       TrustingTestCa(), HttpFailure::kConnect},
  };
  for (const Case& c : cases) {
    HttpRequester http(store, c.options);
    http.Open("get", Url("localhost", "/echo"));
    http.Send();
    ASSERT_EQ(http.ResponseBody(), "echo ");
    http.Open(c.verb, c.url, c.async);
    http.Send();
    EXPECT_EQ(http.ResponseBody(), "") << c.name;
    EXPECT_EQ(http.LastFailure(), c.failure) << c.name << ": " << http.LastFailureDetail();
    EXPECT_FALSE(http.LastFailureDetail().empty()) << c.name;
  }
}

TEST(HttpRequesterTls, CertificateThatDoesNotVerifyGivesEmptyReply) {
  HttpOptions systemCasOnly;
  systemCasOnly.totalTimeoutMs = 5000;
  struct Case {
    const char* cert;
    HttpOptions options;
  } cases[] = {
      {"rogue", TrustingTestCa()},      // self-signed by nobody we trust
      {"otherhost", TrustingTestCa()},  // signed by the trusted CA, for another name
      {"server", systemCasOnly},        // the test CA is not among the system's
  };
  for (const Case& c : cases) {
    RunningServer server(MakeTlsServer(c.cert));
    server.Server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secret", "text/plain");
    });
    CookieStore store;
    HttpRequester http(store, c.options);
    http.Open("get", "https://localhost:" + std::to_string(server.Port()) + "/");
    http.Send();
    EXPECT_EQ(http.ResponseBody(), "") << c.cert;
    EXPECT_EQ(http.LastFailure(), HttpFailure::kTls) << c.cert << ": " << http.LastFailureDetail();
  }
}

TEST(HttpRequesterTimeout, ReplyThatNeverComesEndsWithinTheTotalTimeout) {
  test::SilentServer silent;
  CookieStore store;
  HttpOptions o = TrustingTestCa();
  o.totalTimeoutMs = 600;
  HttpRequester http(store, o);
  for (const char* scheme : {"http", "https"}) {
    auto start = std::chrono::steady_clock::now();
    http.Open("get", std::string(scheme) + "://localhost:" + std::to_string(silent.Port()) + "/");
    http.Send();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(http.ResponseBody(), "") << scheme;
    EXPECT_EQ(http.LastFailure(), HttpFailure::kTimeout) << scheme;
    EXPECT_EQ(HttpFailureName(http.LastFailure()), "time-out");
    EXPECT_GE(ms, 550) << scheme;
    EXPECT_LT(ms, 2000) << scheme;
  }
}

}  // namespace
}  // namespace rovanta

namespace rovanta {
namespace {

// Only the transfer runs on the worker: a requester used from another thread stops at once where
// threads are checked.
TEST(HttpRequesterDeathTest, AnotherThreadIsStoppedWhereThreadsAreChecked) {
#if defined(ROVANTA_THREAD_CHECKS)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CookieStore cookies;
  HttpRequester http(cookies);
  EXPECT_DEATH(std::thread([&] { http.Open("get", "https://127.0.0.1:9/"); }).join(),
               "the requester used from a thread that does not own it");
  http.Open("get", "https://127.0.0.1:9/");  // its own thread goes on
#else
  GTEST_SKIP() << "this build does not check threads";
#endif
}

}  // namespace
}  // namespace rovanta
