#include "orders/rating_deadlines.h"

#include <gtest/gtest.h>

#include "support/listed_orders.h"
#include "support/orders_fixture.h"
#include "text/deal_time.h"

namespace rovanta {
namespace {

using test::Column;

class DeadlinesTest : public test::ShellFixture {
 protected:
  void AddRow(std::string order, std::string buyer, std::string dealTime = {}, std::optional<int64_t> daysLeft = {}) {
    shell.main.超级列表框1.InsertTop(test::DatedOrder(std::move(order), std::move(buyer), std::move(dealTime), daysLeft));
  }
};

TEST_F(DeadlinesTest, SortPutsOldestDealFirstAndUnreadableTextsOnTopMovingWholeRows) {
  OrderList& list = shell.main.超级列表框1;
  // InsertTop: the last added row is row 0.
  // Each row's days left are its order number in tenths, to see whole rows move.
  AddRow("5", "e", "2017-05-03 10:00:00", 5);
  AddRow("4", "d", "\xA3\xB2\xA3\xB0\xA3\xB1\xA3\xB7-05-02 00:00:00", 4);  // full-width digits of 2017
  AddRow("3", "c", "2017-05-01 12:00:00", 3);
  AddRow("2", "b", "not a date", 2);
  AddRow("1", "a", "2017-05-01 11:59:59", 1);
  AddRow("0", "z");
  list.SetSelected(list.RowCount() - 1, true);  // row "5"

  SortByDealTime(shell);

  // The two that read as 1 January 100 come first, in either order.
  std::vector<std::string> firstTwo = {list.Text(0, 0), list.Text(1, 0)};
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (std::vector<std::string>{"0", "2"}));
  const std::vector<std::string> orders = Column(list, 0);
  EXPECT_EQ(std::vector<std::string>(orders.begin() + 2, orders.end()), (std::vector<std::string>{"1", "3", "4", "5"}));
  for (int r = 0; r < list.RowCount(); ++r) {
    const std::string& order = list.Text(r, 0);
    EXPECT_EQ(list.Text(r, 1), std::string(1, order == "0" ? 'z' : static_cast<char>('a' + std::stoi(order) - 1)));
    if (order != "0") {
      EXPECT_EQ(list.Text(r, 3), DaysLeftText(std::stoi(order)));
    }
  }
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{5});  // the selection travels with its row
}

TEST_F(DeadlinesTest, EveryRowFilledSendsNothingSortsAndStartsBothTimers) {
  AddRow("1002", "b", "2017-05-02 00:00:00", 70);
  AddRow("1001", "a", "2017-05-03 00:00:00", 80);
  ReadRatingDeadlines(shell);  // no request object: any request would interrupt the run
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), (std::vector<std::string>{"1002", "1001"}));
  EXPECT_EQ(statusTexts, (std::vector<std::string>{Local(txt::kReadingDeadlines), Local(txt::kReadingDone)}));
  EXPECT_EQ(timerEvents, (std::vector<std::string>{"1:0", "2:0", "1:600000", "2:60000"}));
  EXPECT_TRUE(browser.navigations.empty());
  EXPECT_TRUE(loop.pauses.empty());
}

TEST_F(DeadlinesTest, EmptyListEndsNormally) {
  ReadRatingDeadlines(shell);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
}

TEST_F(DeadlinesTest, RowsWithoutAUsableOrderNumberAreNeverFetched) {
  AddRow("", "no number");
  AddRow("12ab", "not digits");
  AddRow("1/../../x", "not digits");
  ReadRatingDeadlines(shell);
  EXPECT_TRUE(browser.navigations.empty());
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
}

// The rows that have their deal time go on being kept alive and rated while the seller is asked
// for the verification.
TEST_F(DeadlinesTest, FailedFetchRunsPendingEventsThenSendsTheBrowserToTheDetailPage) {
  AddRow("1003", "c");
  AddRow("1001", "a", "2017-05-09 00:00:00", 145);
  size_t navigationsWhenEventsRan = 99;
  loop.Post([&] { navigationsWhenEventsRan = browser.navigations.size(); });
  ReadRatingDeadlines(shell);  // no request object: the fetch of 1003 gets an empty reply
  EXPECT_EQ(navigationsWhenEventsRan, 0u);
  EXPECT_EQ(browser.navigations, std::vector<std::string>{"https://trade.market.test/trade/detail/trade_item_detail.htm"});
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDeadlines));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), (std::vector<std::string>{"1001", "1003"}));  // not sorted
}

// With the browser on the verification page, a row the reader cannot read is passed by: the
// page the seller types into is not loaded again, the other rows are read.
TEST_F(DeadlinesTest, WhileTheVerificationIsShownUnreadableRowsArePassedByAndTheBrowserStays) {
  AddRow("1003", "c");
  AddRow("1001", "a", "2017-05-09 00:00:00", 145);
  browser.Load("https://sec.market.test/query.htm?from=trade_detail");
  ReadRatingDeadlines(shell);  // no request object: the fetch of 1003 gets an empty reply
  EXPECT_TRUE(browser.navigations.empty());
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_EQ(loop.pauses, std::vector<int>{1000});
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), (std::vector<std::string>{"1003", "1001"}));  // sorted
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 2), "");
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kEnterVerificationCode));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
  EXPECT_EQ(shell.main.时钟3.Interval(), kDefaultRefreshMinutes * 60000);
}

TEST(TradeDetailUrlTest, WithAndWithoutOrderNumber) {
  Endpoints e = test::TestEndpoints();
  EXPECT_EQ(TradeDetailUrl(e, "123"), "https://trade.market.test/trade/detail/trade_item_detail.htm?bizOrderId=123");
  EXPECT_EQ(TradeDetailUrl(e), "https://trade.market.test/trade/detail/trade_item_detail.htm");
}

}  // namespace
}  // namespace rovanta
