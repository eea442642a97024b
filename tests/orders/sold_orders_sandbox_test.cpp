#include <gtest/gtest.h>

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

TEST_F(SoldOrdersSandboxTest, LoggedOutAnswerShowsTheBrowserOnTopOnTheSoldItemsPageWithTimersStopped) {
  Start(test::OrdersSeed("three_pages.json"));
  shell.main.时钟1.SetInterval(600000);
  shell.main.时钟2.SetInterval(60000);
  browser.visible = false;  // the login step hid it
  sb->ForgetSessions();  // the query then answers with an empty body
  QuerySoldOrders(shell, 1);
  EXPECT_TRUE(browser.visible);
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"show", "top"}));
  EXPECT_EQ(browser.navigations,
            std::vector<std::string>{sb->Url(test::SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm")});
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 0);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_TRUE(DetailRequests().empty());
}

}  // namespace
}  // namespace rovanta
