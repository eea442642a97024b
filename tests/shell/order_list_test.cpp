/*
 * Tests OrderList as its readers see it: cells, selection, order lookup, observer notices and the
 * cost of deleting. The random test applies each operation to the list and to a plain vector and
 * compares them after every step, so a mismatch shows at the step that caused it. The later tests
 * use scripted changes whose notices and resulting rows are known in advance, and the last one
 * times deletions on a large list.
 */
#include "shell/order_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/listed_orders.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// One expected row: column 0, column 1, and the selection, which must travel with its row through
// deletions, inserts and reorders.
struct RefRow {
  std::string order;
  std::string cell;
  bool selected = false;
};

// Everything a reader of the list sees, compared with a plain vector that erases in place.
void ExpectSame(const OrderList& list, const std::vector<RefRow>& ref, const std::string& when) {
  ASSERT_EQ(list.RowCount(), static_cast<int>(ref.size())) << when;
  std::vector<int> selected;
  for (size_t i = 0; i < ref.size(); ++i) {
    const int r = static_cast<int>(i);
    ASSERT_EQ(list.Text(r, 0), ref[i].order) << when << ", row " << r;
    ASSERT_EQ(list.Text(r, 1), ref[i].cell) << when << ", row " << r;
    ASSERT_EQ(list.IsSelected(r), ref[i].selected) << when << ", row " << r;
    if (ref[i].selected) selected.push_back(r);
  }
  EXPECT_EQ(list.SelectedRows(), selected) << when;
  EXPECT_EQ(list.SelectedCount(), static_cast<int>(selected.size())) << when;
  // The current row is the first selected one, or -1 without a selection. The check after it reads
  // one row past the end, which must give an empty text.
  EXPECT_EQ(list.CurrentRow(), selected.empty() ? -1 : selected.front()) << when;
  EXPECT_EQ(list.Text(list.RowCount(), 0), "") << when;
}

// Runs of deletions from the bottom up (as the commands delete), broken by deletions above the
// last one, cell writes, selection changes, inserts and sorts, against the reference.
TEST(OrderList, DeletionRunsMixedWithOtherChangesMatchAPlainVector) {
  std::mt19937 rng(20261230);
  OrderList list({"a", "b"}, true);
  std::vector<RefRow> ref;
  int next = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string order = std::to_string(next++);
    list.InsertTop({order, "x" + order});
    ref.insert(ref.begin(), RefRow{order, "x" + order, false});
  }
  // Exclusive upper bound for the next deletion of a run; the list's size lets the first one fall
  // on any row.
  int lastDeleted = static_cast<int>(ref.size());
  // Deletions outnumber inserts about six to one, so the 300 rows tend to run out before 3000
  // steps. Stopping at empty keeps the range 0 to n - 1 valid.
  for (int step = 0; step < 3000 && !ref.empty(); ++step) {
    const int n = static_cast<int>(ref.size());
    const int op = std::uniform_int_distribution<int>(0, 9)(rng);
    const int row = std::uniform_int_distribution<int>(0, n - 1)(rng);
    std::string what;
    // Six steps in ten delete. With lastDeleted at 120 and 250 rows, ops 0 to 4 choose from rows 0
    // to 119 and so continue the run upwards; op 5, or a last deletion at row 0, takes any row.
    if (op <= 5) {
      // Mostly below the last deletion, sometimes anywhere.
      const int at = (op <= 4 && lastDeleted > 0) ? std::uniform_int_distribution<int>(0, std::min(lastDeleted, n) - 1)(rng) : row;
      list.DeleteRow(at);
      ref.erase(ref.begin() + at);
      lastDeleted = at;
      what = "delete " + std::to_string(at);
    } else if (op == 6) {
      list.Change(row, [&](Order& o) { o.buyer = "y" + std::to_string(step); });
      ref[static_cast<size_t>(row)].cell = "y" + std::to_string(step);
      what = "set " + std::to_string(row);
    } else if (op == 7) {
      const bool on = !ref[static_cast<size_t>(row)].selected;
      list.SetSelected(row, on);
      ref[static_cast<size_t>(row)].selected = on;
      what = "select " + std::to_string(row);
    } else if (op == 8) {
      const std::string order = std::to_string(next++);
      list.InsertTop({order, "x" + order});
      ref.insert(ref.begin(), RefRow{order, "x" + order, false});
      // The new top row shifts every index, so the next run may start anywhere again.
      lastDeleted = static_cast<int>(ref.size());
      what = "insert";
    } else {
      std::vector<int> order(static_cast<size_t>(n));
      // For three rows this is 2, 1, 0. A reversal is its own inverse, so the result is the same
      // whether an entry names the old or the new position.
      for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = n - 1 - i;
      list.Reorder(order);
      std::reverse(ref.begin(), ref.end());
      what = "reverse";
    }
    ExpectSame(list, ref, "step " + std::to_string(step) + " (" + what + ")");
    // A failed ASSERT inside ExpectSame returns only from that helper, so the loop has to end
    // itself here.
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (const RefRow& r : ref) EXPECT_TRUE(list.ContainsOrder(r.order));
  EXPECT_FALSE(list.ContainsOrder("999999"));
}

TEST(OrderList, EachDeletionReportsTheRowItRemovedWithTheListAlreadyWithoutIt) {
  OrderList list({"a"}, true);
  for (int i = 0; i < 6; ++i) list.InsertTop({std::to_string(i)});  // 5 4 3 2 1 0
  std::vector<std::pair<int, int>> seen;  // row, rows left
  std::vector<std::string> nowThere;
  OrderList::Observer observer;
  observer.rowRemoved = [&](int row) {
    seen.emplace_back(row, list.RowCount());
    nowThere.push_back(list.Text(row, 0));
  };
  list.SetObserver(observer);
  // From 5 4 3 2 1 0, row 4 removes 1 and then shows 0, row 2 removes 3 and shows 2, row 0 removes
  // 5 and shows 4, and row 1 removes 2 and shows 0.
  for (int row : {4, 2, 0, 1}) list.DeleteRow(row);  // a run, then one above its last row
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{4, 5}, {2, 4}, {0, 3}, {1, 2}}));
  EXPECT_EQ(nowThere, (std::vector<std::string>{"0", "2", "4", "0"}));
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Text(0, 0), "4");
  EXPECT_EQ(list.Text(1, 0), "0");
  for (const char* gone : {"1", "3", "5", "2"}) EXPECT_FALSE(list.ContainsOrder(gone)) << gone;
}

// The cells are the order's fields as each list shows them, and a change tells the view of just
// the cells it changed; the order number stays the row's.
TEST(OrderList, CellsAreWorkedOutFromTheOrderAndAChangeTellsOfTheCellsItChanged) {
  OrderList list1({"n", "b", "d", "l"}, true, OrderListId::k超级列表框1);
  OrderList list2({"n", "b", "s"}, false, OrderListId::k超级列表框2);
  list1.InsertTop(Order{"1001", "buyer"});
  list2.InsertTop(test::BuyerRatedOrder("2001", "rated"));
  EXPECT_EQ(list1.At(0).list, OrderListId::k超级列表框1);
  EXPECT_EQ(list2.At(0).list, OrderListId::k超级列表框2);
  EXPECT_EQ(list2.Text(0, 2), Local(txt::kBuyerHasRated));

  std::vector<int> told;
  OrderList::Observer observer;
  observer.cellChanged = [&](int row, int column) { told.push_back(row * 10 + column); };
  list1.SetObserver(observer);
  struct Step {
    std::function<void(Order&)> change;
    std::vector<std::string> cells;
    std::vector<int> told;  // row * 10 + column
    const char* why;
  };
  // Each step changes the row as the previous one left it, so earlier cells stay in the expected
  // texts.
  const Step steps[] = {
      {[](Order& o) { o.dealTime = DealTime{DateTime{2017, 5, 1, 12, 0, 0}, "2017-05-01 12:00"}; },
       {"1001", "buyer", "2017-05-01 12:00", ""}, {2}, "the marketplace's own text of the deal time"},
      {[](Order& o) { o.daysLeftTenths = -5; }, {"1001", "buyer", "2017-05-01 12:00", Local("-0.5天")}, {3},
       "days left in tenths"},
      {[](Order& o) { o.daysLeftTenths = -5; }, {"1001", "buyer", "2017-05-01 12:00", Local("-0.5天")}, {},
       "the same days again: nothing to repaint"},
      {[](Order& o) { o.autoRate = AutoRateRetry{1, DateTime{}, 1}; }, {"1001", "buyer", "2017-05-01 12:00", Local("-0.5天")},
       {}, "the retry state shows nowhere"},
      {[](Order& o) { o.number = "9"; }, {"1001", "buyer", "2017-05-01 12:00", Local("-0.5天")}, {},
       "the row keeps its order"},
  };
  for (const Step& step : steps) {
    told.clear();
    list1.Change(0, step.change);
    std::vector<std::string> cells;
    for (int c = 0; c < list1.ColumnCount(); ++c) cells.push_back(list1.Text(0, c));
    EXPECT_EQ(cells, step.cells) << step.why;
    EXPECT_EQ(told, step.told) << step.why;
  }
  // The last step wrote 9 into the order's number, yet lookup must still find the row under 1001.
  EXPECT_TRUE(list1.ContainsOrder("1001"));
  EXPECT_FALSE(list1.ContainsOrder("9"));
}

// Every other row of 66 666, deleted one at a time from the bottom up: about linear in the list.
TEST(OrderList, DeletingEveryOtherRowOfALargeListStaysNearLinear) {
  constexpr int kRows = 66666;
  OrderList list({"a", "b"}, true);
  for (int i = 0; i < kRows; ++i) list.InsertTop({std::to_string(i), "buyer"});
  const auto start = std::chrono::steady_clock::now();
  // Row r holds order 66665 - r, so deleting the odd rows removes the even orders: 33333 rows
  // remain, from order 66665 at the top to 1 at the bottom. Filling the list is not timed.
  for (int r = kRows - 1; r >= 0; r -= 2) list.DeleteRow(r);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(list.RowCount(), kRows / 2);
  EXPECT_EQ(list.Text(0, 0), std::to_string(kRows - 1));
  EXPECT_EQ(list.Text(kRows / 2 - 1, 0), std::to_string(1));
  // Erasing in place takes seconds here; generous for a slow machine.
  EXPECT_LT(ms, 1000) << ms << " ms";
}

}  // namespace
}  // namespace rovanta
