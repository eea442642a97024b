// The fault switches: each kind does to a request what it says, only to its target, and only
// as often as asked.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>

#include "curl_session.h"
#include "support/sandbox_process.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"

namespace rovanta::test {
namespace {

class SandboxFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    sb = SandboxProcess::Start();
    ASSERT_TRUE(sb);
    curl = std::make_unique<CurlSession>(*sb);
    ASSERT_TRUE(curl->LogIn());
    for (const auto& v : sb->State().value("orders").toArray())
      if (!v.toObject().value("verify").toBool()) order = v.toObject().value("order").toString().toStdString();
  }
  std::string DetailUrl() const {
    return sb->Url(SandboxHost::kTrade, "/trade/detail/trade_item_detail.htm?bizOrderId=" + order);
  }
  bool HasDealTime(const std::string& page) const { return PagePattern(patterns::kDealTime).First(page).has_value(); }

  std::unique_ptr<SandboxProcess> sb;
  std::unique_ptr<CurlSession> curl;
  std::string order;
};

// gunzip of a whole gzip member; false when the data is not one.
bool Gunzip(const std::string& in, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  char buf[65536];
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

TEST_F(SandboxFaults, EachKindChangesTheReplyAsItSays) {
  // Without a fault: the page and its deal time.
  CurlResult normal = curl->Run({"-i", DetailUrl()});
  ASSERT_TRUE(HasDealTime(normal.Body()));

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "empty"));
  CurlResult empty = curl->Run({"-i", DetailUrl()});
  EXPECT_EQ(empty.Status(), 200);
  EXPECT_TRUE(empty.Body().empty());

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "reset"));
  CurlResult reset = curl->Run({"-i", DetailUrl()});
  EXPECT_EQ(reset.exitCode, 56) << reset.err;  // "Recv failure: Connection reset by peer"
  EXPECT_TRUE(reset.out.empty());

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "status"));
  CurlResult status = curl->Run({"-i", DetailUrl()});
  EXPECT_EQ(status.Status(), 500);
  EXPECT_TRUE(HasDealTime(status.Body()));

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "error"));
  CurlResult error = curl->Run({"-i", DetailUrl()});
  EXPECT_EQ(error.Status(), 500);
  EXPECT_FALSE(HasDealTime(error.Body()));

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "big"));
  CurlResult big = curl->Run({"-i", DetailUrl()});
  EXPECT_GE(big.Body().size(), 5u * 1024 * 1024 - 16);
  EXPECT_LE(big.Body().size(), 5u * 1024 * 1024 + normal.Body().size());
  EXPECT_TRUE(HasDealTime(big.Body()));

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "redirect-error"));
  CurlResult toError = curl->Run({"-i", DetailUrl()});
  EXPECT_NE(toError.Head().find("Location: " + sb->Url(SandboxHost::kError, "/error2.html")), std::string::npos);

  for (const char* kind : {"gzip-corrupt", "gzip-truncated"}) {
    ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, kind));
    CurlResult raw = curl->Run({"-i", DetailUrl()});
    EXPECT_NE(raw.Head().find("Content-Encoding: gzip"), std::string::npos) << kind;
    std::string decoded;
    EXPECT_FALSE(Gunzip(raw.Body(), decoded)) << kind;
    // curl gives up on the corrupt stream, and takes the truncated one for what it holds.
    CurlResult decoding = curl->Run({"--compressed", DetailUrl()});
    EXPECT_TRUE(decoding.exitCode != 0 || decoding.out != normal.Body()) << kind;
  }

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "truncated"));
  CurlResult cut = curl->Run({"-i", DetailUrl()});
  EXPECT_EQ(cut.exitCode, 18) << cut.err;  // transfer closed with outstanding read data
  EXPECT_LT(cut.Body().size(), normal.Body().size());

  sb->ClearFaults();
  EXPECT_TRUE(HasDealTime(curl->Run({DetailUrl()}).out));
  // Each faulty request was logged, with its fault.
  auto log = sb->RequestsTo("trade", "/trade/detail/trade_item_detail.htm");
  ASSERT_GE(log.size(), 9u);
}

TEST_F(SandboxFaults, StallHoldsTheReplyPastTheClientsTimeOut) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "stall", SandboxFaultOptions().Ms(3000)));
  auto start = std::chrono::steady_clock::now();
  CurlResult r = curl->Run({"--max-time", "0.4", DetailUrl()});
  EXPECT_EQ(r.exitCode, 28) << r.err;  // operation timed out
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "stall", SandboxFaultOptions().Ms(300)));
  start = std::chrono::steady_clock::now();
  CurlResult late = curl->Run({DetailUrl()});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(HasDealTime(late.out));
}

TEST_F(SandboxFaults, FaultHitsOnlyItsTargetAndOnlyAsOftenAsAsked) {
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "empty", SandboxFaultOptions().Times(2)));
  std::string form = sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + order);
  EXPECT_TRUE(PagePattern(patterns::kRatingHeader).First(curl->Run({form}).out));
  EXPECT_TRUE(curl->Run({DetailUrl()}).out.empty());
  EXPECT_TRUE(curl->Run({DetailUrl()}).out.empty());
  EXPECT_TRUE(HasDealTime(curl->Run({DetailUrl()}).out));

  // A fault that lets the first request of its target through.
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kDetail, "empty", SandboxFaultOptions().After(1).Times(1)));
  EXPECT_TRUE(HasDealTime(curl->Run({DetailUrl()}).out));
  EXPECT_TRUE(curl->Run({DetailUrl()}).out.empty());
  EXPECT_TRUE(HasDealTime(curl->Run({DetailUrl()}).out));

  // Query and keep-alive are two targets on one path, told apart by the method.
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kKeepAlive, "error"));
  EXPECT_EQ(curl->Run({"-i", sb->Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm")}).Status(), 500);
  EXPECT_EQ(PagePattern(patterns::kOrder).Count(curl->Query(1).Body()), 15u);

  // Any page by host label and path.
  ASSERT_TRUE(sb->SetFault("www:/my_taobao.htm", "empty"));
  EXPECT_TRUE(curl->Run({sb->Url(SandboxHost::kHome, "/my_taobao.htm")}).out.empty());

  EXPECT_FALSE(sb->SetFault(SandboxTarget::kDetail, "no-such-kind"));
}

TEST_F(SandboxFaults, RatingFormCanLackAField) {
  std::string form = sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=" + order);
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingForm, "missing"));
  EXPECT_FALSE(PagePattern(patterns::kRatingHeader).First(curl->Run({form}).out));
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingForm, "missing", SandboxFaultOptions().Field("_tb_token_")));
  EXPECT_FALSE(PagePattern(patterns::kRatingHeader).First(curl->Run({form}).out));
  ASSERT_TRUE(sb->SetFault(SandboxTarget::kRatingForm, "missing", SandboxFaultOptions().Field("rates")));
  std::string page = curl->Run({form}).out;
  EXPECT_TRUE(PagePattern(patterns::kRatingHeader).First(page));
  EXPECT_EQ(PagePattern(patterns::kRatingItem).Count(page), 0u);
}

}  // namespace
}  // namespace rovanta::test
