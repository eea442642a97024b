#include <gtest/gtest.h>

#include "orders/refresh_orders.h"
#include "support/sandbox_shell.h"
#include "orders/sold_orders.h"

namespace rovanta {
namespace {

using test::Column;

class SoldOrdersSandboxTest : public test::SandboxShellTest {};

// three_pages.json: orders 1..32, newest first, 15 a page; every third one rated by the buyer.
TEST_F(SoldOrdersSandboxTest, ThreePagesFillBothListsReversedPerPageWithLaterPagesOnTop) {
  Start(test::OrdersSeed("three_pages.json"));
  // The deadline reader stops at its first request, so the lists stay in the query's order.
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kDetail, "empty"));
  QuerySoldOrders(shell, 1);

  EXPECT_EQ(Column(shell.main.超级列表框1, 0),
            Orders({32, 31, 29, 28, 26, 25, 23, 22, 20, 19, 17, 16, 14, 13, 11, 10, 8, 7, 5, 4, 2, 1}));
  EXPECT_EQ(Column(shell.main.超级列表框2, 0), Orders({30, 27, 24, 21, 18, 15, 12, 9, 6, 3}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 1), Local("买家32"));
  EXPECT_EQ(shell.main.超级列表框2.Text(0, 1), Local("买家30"));
  EXPECT_EQ(shell.main.超级列表框2.Text(0, 2), Local(txt::kBuyerHasRated));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 2), "");

  const auto posts = sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm");
  ASSERT_EQ(posts.size(), 3u);
  for (size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].method, "POST");
    EXPECT_EQ(posts[i].query, "ommentStatus=I_HAS_NOT_COMMENT");
    EXPECT_EQ(posts[i].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[i].body, SoldItemsQueryBody(static_cast<int32_t>(i + 1), "2206512345678"));
  }
  // The reader ran once, after the last page, and was sent away at its first order.
  EXPECT_EQ(DetailRequests(), std::vector<std::string>{"bizOrderId=" + Order(32)});
  EXPECT_EQ(StatusCount(txt::kReadingDeadlines), 1);
}

TEST_F(SoldOrdersSandboxTest, ASecondQueryAddsNoOrderTwice) {
  Start(test::OrdersSeed("three_pages.json"));
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kDetail, "empty"));
  QuerySoldOrders(shell, 1);
  const auto first = Column(shell.main.超级列表框1, 0);
  const auto second = Column(shell.main.超级列表框2, 0);
  QuerySoldOrders(shell, 1);
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), first);
  EXPECT_EQ(Column(shell.main.超级列表框2, 0), second);
}

// An empty answer may be a lost login: the browser looks at the sold-items page, where the
// marketplace's login page (or a verification) would show it. It stays out of sight meanwhile,
// since the seller has nothing to do in it yet, and the reading is tried again.
TEST_F(SoldOrdersSandboxTest, LoggedOutAnswerLooksAtTheSoldItemsPageOutOfSightAndArmsTheRetry) {
  Start(test::OrdersSeed("three_pages.json"));
  shell.main.时钟1.SetInterval(600000);
  shell.main.时钟2.SetInterval(60000);
  browser.visible = false;  // the login step hid it
  sb->ForgetSessions();  // the query then answers with an empty body
  QuerySoldOrders(shell, 1);
  EXPECT_FALSE(browser.visible);
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_EQ(browser.navigations,
            std::vector<std::string>{sb->Url(test::SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm")});
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 0);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.时钟3.Interval(), 60000);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("读取订单失败，1 分钟后重试。"));
  EXPECT_TRUE(DetailRequests().empty());
}

// ---------------------------------------------------------------------------------------------
// The first reading after the login meets a fault of the marketplace. It is tried again after a
// minute (the refresh timer's run reads the lists), the status says so meanwhile, and the lists
// fill at the retry.

constexpr long kShortTotalMs = 1500;

struct FirstReadingFault {
  const char* name;
  const char* kind;
  test::SandboxFaultOptions options;
  bool browserLooks;  // an empty reply (a stall ends as one) sends the browser to the page, unseen
};

void PrintTo(const FirstReadingFault& f, std::ostream* os) { *os << f.name; }

class FirstReadingTest : public SoldOrdersSandboxTest, public testing::WithParamInterface<FirstReadingFault> {
 protected:
  void SetUp() override {
    HttpOptions options;
    options.connectTimeoutMs = 1000;
    options.totalTimeoutMs = kShortTotalMs;
    Start(test::OrdersSeed("three_pages.json"), options);
  }
};

TEST_P(FirstReadingTest, IsTriedAgainAfterAMinuteAndTheListsFillThen) {
  const FirstReadingFault& c = GetParam();
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, c.kind, test::SandboxFaultOptions(c.options).Times(1)));
  browser.visible = false;  // the login step hid it

  QuerySoldOrders(shell, 1);  // as the profile reader calls it after the login
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("读取订单失败，1 分钟后重试。"));
  EXPECT_EQ(shell.main.时钟3.Interval(), 60000);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 0);
  EXPECT_FALSE(browser.visible) << "nothing for the seller to do in the browser";
  for (const std::string& call : browser.calls) EXPECT_NE(call, "top");
  EXPECT_EQ(browser.navigations.size(), c.browserLooks ? 1u : 0u);

  On时钟3Timer(shell);  // the minute has passed
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 22);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 10);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
  EXPECT_EQ(shell.main.时钟3.Interval(), kDefaultRefreshMinutes * 60000);
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 4u);  // 1 failed + 3 pages
}

const FirstReadingFault kFirstReadingFaults[] = {
    {"ErrorPage", "error", {}, false},
    {"EmptyReply", "empty", {}, true},
    {"Stall", "stall", test::SandboxFaultOptions().Ms(kShortTotalMs + 2500), true},
};

INSTANTIATE_TEST_SUITE_P(Faults, FirstReadingTest, testing::ValuesIn(kFirstReadingFaults),
                         [](const testing::TestParamInfo<FirstReadingFault>& info) { return info.param.name; });

// Readings that keep failing wait 1, 2, 4, 8, then 15 minutes, and 15 from then on; one that
// comes through starts the count again. A refresh whose reading fails keeps the rows it had, and
// the keep-alive and the auto-rater go on with them.
TEST_F(SoldOrdersSandboxTest, FailedReadingsBackOffUpToAQuarterOfAnHourAndAGoodOneStartsAgain) {
  Start(test::OrdersSeed("five_orders.json"));
  sb->PassSecurityCheck();
  QuerySoldOrders(shell, 1);
  ASSERT_EQ(shell.main.超级列表框1.RowCount(), 5);
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "error"));
  for (int minutes : {1, 2, 4, 8, 15, 15, 15}) {
    SCOPED_TRACE(minutes);
    On时钟3Timer(shell);
    EXPECT_EQ(shell.main.时钟3.Interval(), minutes * 60000);
    EXPECT_EQ(shell.main.状态条1.Text(1), Local("读取订单失败，" + std::to_string(minutes) + " 分钟后重试。"));
    EXPECT_EQ(shell.main.超级列表框1.RowCount(), 5);
    EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
    EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
  }
  sb->ClearFaults();
  On时钟3Timer(shell);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟3.Interval(), kDefaultRefreshMinutes * 60000);
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));
  On时钟3Timer(shell);
  EXPECT_EQ(shell.main.时钟3.Interval(), 60000);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("读取订单失败，1 分钟后重试。"));
}

}  // namespace
}  // namespace rovanta
