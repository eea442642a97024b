// A seller with tens of thousands of unrated orders: the views keep up with the list without
// turning each insert into a walk over every row.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWebEngineProfile>
#include <memory>

#include "app/main_window.h"
#include "app/order_list_view.h"
#include "shell/main_window.h"
#include "support/listed_orders.h"

namespace rovanta {
namespace {

TEST(ListScale, ThirtyThousandRowsInsertedAtTheTopStayCheap) {
  MainWindowModel model;
  QWebEngineProfile profile;
  MainWindow window(model, &profile, {}, "about:blank");
  model.超级列表框1.SetVisible(true);
  window.show();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 30000; ++i) {
    model.超级列表框1.InsertTop({std::to_string(100000 + i), "buyer"});
    if (i % 3 == 0) test::SetDealTime(model.超级列表框1, 0, "2017-05-01 12:00:00");
  }
  const qint64 insertMs = timer.elapsed();
  EXPECT_EQ(window.超级列表框1->model()->rowCount(), 30000);
  EXPECT_EQ(window.超级列表框1->ListModel()->FilledCount(), 10000);
  // Generous for a slow machine; a walk over the rows per insert would take minutes.
  EXPECT_LT(insertMs, 10000) << insertMs << " ms";
  std::vector<int> reversed(30000);
  for (int i = 0; i < 30000; ++i) reversed[static_cast<size_t>(i)] = 29999 - i;
  timer.restart();
  model.超级列表框1.Reorder(reversed);
  for (int r = 29999; r >= 0; r -= 2) model.超级列表框1.DeleteRow(r);
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(window.超级列表框1->model()->rowCount(), 15000);
  std::cerr << "30000 inserts: " << insertMs << " ms\n";
}

}  // namespace
}  // namespace rovanta
