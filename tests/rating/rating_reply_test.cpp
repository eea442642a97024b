// How SubmitRating judges the reply to its post, with a small TLS server in place of the
// marketplace so that the reply's encoding and character set can be chosen freely.
#include <gtest/gtest.h>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/local_servers.h"
#include "rating/submit_rating.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// The page is plain ASCII, so it reads the same in GBK. Its parentTradeId of 77 differs from the
// order number the test passes in, which shows that the posted tradeID comes from the form.
const char kFormPage[] =
    "<form>\n<input name='_tb_token_' type='hidden' value='tok'>\n"
    "<input type=\"hidden\" name=\"parentTradeId\" value=\"77\">\n"
    "<input type=\"hidden\" name=\"raterType\" value=\"1\">\n<input type=\"hidden\" name=\"raterUid\" value=\"2\">\n"
    "<input type=\"hidden\" name=\"ratedUid\" value=\"3\">\n<input type=\"hidden\" name=\"bizType\" value=\"200\">\n"
    "<input type=\"hidden\" name=\"needRateNum\" value=\"1\">\n<input type=\"hidden\" name=\"buyerNick\" value=\"b\">\n"
    "<input type=\"hidden\" name=\"sellerNick\" value=\"s\">\n"
    "<input type=\"hidden\" name=\"event_submit_do_create_rate\" value=\"true\">\n"
    "<input type=\"hidden\" name=\"action\" value=\"rate/RateAction\">\n</form>\n";

enum class Reply { kUtf8Gzip, kUtf8InTheMiddle, kGbk, kUtf8WithoutText };

// SetUp starts the server before the test has chosen its reply. That works because the post
// handler reads the member when a request arrives, so a test must set it before it calls
// SubmitRating.
class RatingReplyTest : public ::testing::TestWithParam<std::pair<Reply, int32_t>> {
 protected:
  void SetUp() override {
    auto server = test::MakeTlsServer();
    server->Get("/remarkBuyer.jhtml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kFormPage, "text/html; charset=gbk");
    });
    server->Post("/remarkBuyer.jhtml", [this](const httplib::Request& req, httplib::Response& res) {
      posted = req.get_param_value("tradeID");
      const std::string success = "<title>" + std::string(txt::kRatingSuccess) + "</title>";  // UTF-8
      switch (reply) {
        case Reply::kUtf8Gzip:
          res.set_header("Content-Encoding", "gzip");
          // Not a text type, so that the server does not compress it a second time.
          res.set_content(test::Compress("<html>" + success + "</html>", 31), "application/octet-stream");
          break;
        case Reply::kUtf8InTheMiddle:
          // The success text has 20 000 bytes on either side, so a search of just the reply's
          // start or end would miss it.
          res.set_content(std::string(20000, 'x') + success + std::string(20000, 'y'), "text/html; charset=utf-8");
          break;
        case Reply::kGbk:
          // The same words in other bytes: the reply names its character set correctly and still
          // counts as no success, since the text is looked for in UTF-8.
          res.set_content(Utf8ToLocal("<html>" + success + "</html>"), "text/html; charset=gbk");
          break;
        case Reply::kUtf8WithoutText:
          // This reply arrives as normally as the others, so a completed post alone does not count
          // as a success.
          res.set_content("<title>评价失败 - 淘！我喜欢</title>", "text/html; charset=utf-8");
          break;
      }
    });
    server_ = std::make_unique<test::RunningServer>(std::move(server));
    HttpOptions options;
    options.extraCaFile = test::TlsFixture("ca.pem");
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    http = std::make_unique<HttpRequester>(cookies, options);
  }

  // This and posted are declared before server_, so they are destroyed after it and outlive the
  // handlers that use them.
  Reply reply = Reply::kUtf8Gzip;
  std::string posted;
  // The requester goes first, closing its kept-alive connection, so the server stops at once.
  std::unique_ptr<test::RunningServer> server_;
  CookieStore cookies;
  std::unique_ptr<HttpRequester> http;
};

TEST_P(RatingReplyTest, SuccessOnlyWhenTheUtf8ReplyHoldsTheSuccessText) {
  reply = GetParam().first;
  // The port is asked of the running server, so the host can be put together only after SetUp.
  const std::string host = "rate.test.localhost:" + std::to_string(server_->Port());
  EXPECT_EQ(SubmitRating(http.get(), host, "1001", "ok", kGoodScore), GetParam().second);
  EXPECT_EQ(posted, "77");
}

// The second value of each pair is the result expected from SubmitRating: 1 for a success, 0 for a
// reply without the UTF-8 success text.
INSTANTIATE_TEST_SUITE_P(Replies, RatingReplyTest,
                         ::testing::Values(std::pair{Reply::kUtf8Gzip, 1}, std::pair{Reply::kUtf8InTheMiddle, 1},
                                           std::pair{Reply::kGbk, 0}, std::pair{Reply::kUtf8WithoutText, 0}));

}  // namespace
}  // namespace rovanta
