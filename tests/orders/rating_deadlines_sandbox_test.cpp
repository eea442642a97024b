#include <gtest/gtest.h>

#include <functional>

#include "orders/rating_deadlines.h"
#include "support/listed_orders.h"
#include "support/sandbox_shell.h"
#include "orders/sold_orders.h"
#include "text/deal_time.h"
#include "text/readings.h"

namespace rovanta {
namespace {

using test::Column;

class DeadlinesSandboxTest : public test::SandboxShellTest {
 protected:
  DeadlinesSandboxTest() { clock.Set(SystemClock().Now()); }
};

// five_orders.json: orders 1..5, deals 1..5 days ago; order 3 first asks for the verification.
TEST_F(DeadlinesSandboxTest, InterruptionAtTheThirdOfFiveLeavesTwoFilledAndTheNextRunFetchesTheRest) {
  Start(test::OrdersSeed("five_orders.json"));
  QuerySoldOrders(shell, 1);  // the list comes out oldest first: 5, 4, 3, 2, 1
  OrderList& list = shell.main.超级列表框1;
  ASSERT_EQ(Column(list, 0), Orders({5, 4, 3, 2, 1}));

  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"bizOrderId=" + Order(5), "bizOrderId=" + Order(4),
                                                        "bizOrderId=" + Order(3)}));
  EXPECT_FALSE(list.Text(0, 2).empty());
  EXPECT_FALSE(list.Text(1, 2).empty());
  for (int row = 2; row < 5; ++row) EXPECT_EQ(list.Text(row, 2), "") << row;
  EXPECT_EQ(loop.pauses, (std::vector<int>{1000, 1000}));
  EXPECT_EQ(browser.navigations, std::vector<std::string>{sb->Url(test::SandboxHost::kTrade,
                                                                  "/trade/detail/trade_item_detail.htm")});
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDeadlines));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);  // rows 1 and 2 are kept alive and rated meanwhile
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);

  sb->PassSecurityCheck();
  sb->ClearLog();
  ReadRatingDeadlines(shell);
  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"bizOrderId=" + Order(3), "bizOrderId=" + Order(2),
                                                        "bizOrderId=" + Order(1)}));
  EXPECT_EQ(Column(list, 0), Orders({5, 4, 3, 2, 1}));
  const char* daysLeft[] = {"10.0天", "11.0天", "12.0天", "13.0天", "14.0天"};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(list.Text(row, 3), Local(daysLeft[row])) << row;
    EXPECT_NE(ReadDateTime(list.Text(row, 2)), kEarliestDateTime) << list.Text(row, 2);
  }
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
}

TEST_F(DeadlinesSandboxTest, FillsDealTimesAndDaysLeftThenSortsOldestFirstAndStartsTheTimers) {
  Start(test::OrdersSeed("five_orders.json"));
  sb->PassSecurityCheck();
  OrderList& list = shell.main.超级列表框1;
  // Rows in no particular order; row 2 is already done and is not fetched again.
  for (int i : {2, 5, 1, 4}) list.InsertTop({Order(i), "b" + std::to_string(i)});
  list.InsertTop(test::DatedOrder(Order(3), "b3", "2017-05-01 12:00:00", -10));
  timerEvents.clear();

  ReadRatingDeadlines(shell);

  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"bizOrderId=" + Order(4), "bizOrderId=" + Order(1),
                                                        "bizOrderId=" + Order(5), "bizOrderId=" + Order(2)}));
  EXPECT_EQ(Column(list, 0), Orders({3, 5, 4, 2, 1}));
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"b3", "b5", "b4", "b2", "b1"}));
  EXPECT_EQ(list.Text(0, 3), Local("-1.0天"));  // kept as it was
  EXPECT_EQ(list.Text(1, 3), Local("10.0天"));
  EXPECT_EQ(list.Text(4, 3), Local("14.0天"));
  // The page's deal time goes into column 2 as written, and column 3 is counted from it.
  for (int row = 1; row < 5; ++row) {
    EXPECT_EQ(list.Text(row, 2).size(), 19u) << list.Text(row, 2);
    EXPECT_EQ(list.Text(row, 3), FormatDaysLeft(ReadDateTime(list.Text(row, 2)), clock));
  }
  EXPECT_EQ(loop.pauses, std::vector<int>(4, 1000));
  EXPECT_EQ(timerEvents, (std::vector<std::string>{"1:0", "2:0", "1:600000", "2:60000"}));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
}

TEST_F(DeadlinesSandboxTest, RowsDeletedDuringThePauseAreSkipped) {
  Start(test::OrdersSeed("five_orders.json"));
  sb->PassSecurityCheck();
  OrderList& list = shell.main.超级列表框1;
  for (int i : {1, 2, 3}) list.InsertTop({Order(i), "b"});  // rows: 3, 2, 1
  // A rating command during the first pause removes the last row.
  loop.Post([&list] { list.DeleteRow(2); });
  ReadRatingDeadlines(shell);
  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"bizOrderId=" + Order(3), "bizOrderId=" + Order(2)}));
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kReadingDone));
}

// The status bar's count of the reader follows the reader itself, not the text of part 1: a
// reader that stops short (the browser sent to the detail page) leaves it hidden though the
// text still says reading, and a command that writes its own text during a pause leaves it on.
TEST_F(DeadlinesSandboxTest, TheStatusBarKnowsWhileTheReaderRunsWhateverItsTextSays) {
  Start(test::OrdersSeed("five_orders.json"));
  StatusBar& status = shell.main.状态条1;
  std::vector<bool> runningAtPauses;
  std::function<void()> watch = [&] {
    runningAtPauses.push_back(status.DeadlineReaderRunning());
    status.SetText(1, Local(txt::kRated));  // a double-click rating during the pause
    loop.Post(watch);
  };

  QuerySoldOrders(shell, 1);  // cut short at the third of five
  ASSERT_EQ(status.Text(1), Local(txt::kReadingDeadlines));
  EXPECT_FALSE(status.DeadlineReaderRunning());

  sb->PassSecurityCheck();
  loop.Post(watch);
  ReadRatingDeadlines(shell);
  loop.pending.clear();
  EXPECT_EQ(runningAtPauses, std::vector<bool>(3, true));
  EXPECT_FALSE(status.DeadlineReaderRunning());
  EXPECT_EQ(status.Text(1), Local(txt::kReadingDone));
}

}  // namespace
}  // namespace rovanta
