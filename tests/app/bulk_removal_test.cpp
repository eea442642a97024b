// A batch over a large selection of the first list: the rows go one at a time, bottom row
// first, and the view, told once the batch has handed back to the event loop, shows what is left.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWebEngineProfile>
#include <iostream>

#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "app/status_bar_widget.h"
#include "rating/rating_commands.h"
#include "shell/shell.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// The main window shown, its first list filled with `rows` orders: 100000 at the bottom, each
// later one above it.
class BulkRemoval : public ::testing::Test {
 protected:
  void ShowListOf(int rows) {
    list.SetVisible(true);
    window.show();
    for (int i = 0; i < rows; ++i) list.InsertTop({std::to_string(100000 + i), "buyer"});
  }

  Shell shell;
  QWebEngineProfile profile;
  MainWindow window{shell.main, &profile, {}, "about:blank"};
  OrderList& list = shell.main.超级列表框1;
};

TEST_F(BulkRemoval, ABatchOverEveryOtherRowOfALargeListLeavesTheViewShowingTheRest) {
  constexpr int kRows = 66666;
  ShowListOf(kRows);
  // The seller's selection: every other row, picked in the view in one go.
  OrderListView* view = window.超级列表框1;
  QItemSelection pick;
  for (int r = 1; r < kRows; r += 2) pick.select(view->model()->index(r, 0), view->model()->index(r, 3));
  view->selectionModel()->select(pick, QItemSelectionModel::ClearAndSelect);
  ASSERT_EQ(list.SelectedCount(), kRows / 2);
  QCoreApplication::processEvents();

  std::vector<std::string> rated;
  shell.globals.ActiveListName = Local(txt::kList1Name);
  QElapsedTimer timer;
  timer.start();
  On评价选中订单Chosen(shell, [&](const Order& order, const std::string&, const std::string&) {
    rated.push_back(order.number);
    return 1;
  });
  QCoreApplication::processEvents();
  const qint64 ms = timer.elapsed();

  ASSERT_EQ(rated.size(), static_cast<size_t>(kRows / 2));
  EXPECT_EQ(rated.front(), std::to_string(100000));   // the bottom row first
  EXPECT_EQ(rated.back(), std::to_string(100000 + kRows - 2));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kBatchGoodDone));
  ASSERT_EQ(list.RowCount(), kRows / 2);
  // The view has been told: its rows, its header and its (now empty) selection.
  EXPECT_EQ(view->model()->rowCount(), kRows / 2);
  EXPECT_EQ(view->verticalHeader()->count(), kRows / 2);
  EXPECT_FALSE(view->selectionModel()->hasSelection());
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), QString::number(100000 + kRows - 1));
  EXPECT_EQ(view->model()->index(kRows / 2 - 1, 0).data().toString(), QString::number(100001));
  // Told row by row, the views took minutes for this (list_removal_bench with every deletion
  // passed on at once: 257 s, against about 40 ms gathered); generous for a slow machine.
  EXPECT_LT(ms, 2000) << ms << " ms";
  std::cerr << "batch over " << kRows / 2 << " of " << kRows << " rows: " << ms << " ms\n";
}

// The batch counts its orders in the progress bar beside the status text, as the deadline reader
// does; the bar goes when the batch has ended.
TEST_F(BulkRemoval, TheBatchShowsItsCountInTheProgressBarBesideTheText) {
  ShowListOf(200);
  for (int r = 0; r < 200; ++r) list.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  StatusBarWidget* bar = window.状态条1;
  int calls = 0;
  On评价选中订单Chosen(shell, [&](const Order&, const std::string&, const std::string&) {
    if (++calls == 12) {
      EXPECT_EQ(bar->Part(1)->text(), QString::fromUtf8("正在评价 12/200"));
      EXPECT_FALSE(bar->Progress()->isHidden());
      EXPECT_EQ(bar->Progress()->value(), 12);
      EXPECT_EQ(bar->Progress()->maximum(), 200);
    }
    return 1;
  });
  EXPECT_EQ(calls, 200);
  EXPECT_TRUE(bar->Progress()->isHidden());
  EXPECT_EQ(bar->Part(1)->text(), ToQString(Local(txt::kBatchGoodDone)));
}

}  // namespace
}  // namespace rovanta
