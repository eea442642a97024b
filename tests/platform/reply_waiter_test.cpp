// HttpRequester with a waiter: the transfer runs on a worker thread while the waiter occupies
// the caller, the caller still gets one synchronous result (redirect hops and their cookies
// included), and a request made from inside the wait is refused without touching the one in
// flight.
#include "platform/reply_waiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/local_servers.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"

namespace rovanta {
namespace {

using test::MakeTlsServer;
using test::RunningServer;
using test::TlsFixture;

// Blocks until the transfer has finished; on its first wait it first tries a request of its
// own on the same requester, as a handler running inside the wait would.
class MeddlingWaiter : public ReplyWaiter {
 public:
  HttpRequester* http = nullptr;
  std::string nestedUrl;
  int waits = 0;
  bool nestedReplyEmpty = false;
  std::thread::id waitingThread;

  void Wait(TransferInFlight& transfer) override {
    ++waits;
    waitingThread = std::this_thread::get_id();
    if (waits == 1 && http) {
      http->Open("get", nestedUrl, false);
      http->SetRequestHeader("X-Nested", "1");
      http->Send();
      nestedReplyEmpty = http->ResponseBody().empty();
    }
    transfer.BlockUntilFinished();
  }
};

TEST(ReplyWaiter, TheCallerGetsTheWholeReplyAndARequestFromInsideTheWaitIsRefused) {
  std::atomic<int> echoes{0}, nested{0};
  const std::thread::id caller = std::this_thread::get_id();
  auto server = MakeTlsServer();
  server->Post("/login", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=abc; Path=/");
    res.set_redirect("https://localhost:" + req.get_header_value("X-Port") + "/echo", 302);
  });
  server->Get("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    ++echoes;
    if (req.has_header("X-Nested")) ++nested;
    res.set_content("echo " + req.get_header_value("Cookie"), "text/plain");
  });
  RunningServer running(std::move(server));
  const std::string base = "https://localhost:" + std::to_string(running.Port());

  HttpOptions options;
  options.extraCaFile = TlsFixture("ca.pem");
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 5000;
  CookieStore store;
  HttpRequester http(store, options);
  auto waiter = std::make_shared<MeddlingWaiter>();
  waiter->http = &http;
  waiter->nestedUrl = base + "/echo";
  http.SetWaiter(waiter);

  http.Open("POST", base + "/login", false);
  http.SetRequestHeader("X-Port", std::to_string(running.Port()));
  http.Send("a=1");

  EXPECT_EQ(http.ResponseBody(), "echo sid=abc");  // both hops, the cookie of the first in the second
  EXPECT_EQ(waiter->waits, 2);                     // one wait per hop
  EXPECT_EQ(waiter->waitingThread, caller);
  EXPECT_TRUE(waiter->nestedReplyEmpty);
  EXPECT_EQ(nested.load(), 0);
  EXPECT_EQ(echoes.load(), 1);

  // Without a waiter the same request gives the same reply.
  http.SetWaiter(nullptr);
  http.Open("POST", base + "/login", false);
  http.SetRequestHeader("X-Port", std::to_string(running.Port()));
  http.Send("a=1");
  EXPECT_EQ(http.ResponseBody(), "echo sid=abc");
}

}  // namespace
}  // namespace rovanta
