// Deleting every other row of a 66 666-row order list one row at a time, from the bottom up as a
// batch over a large selection does: the list alone, and the list with its report view shown
// (offscreen), against one pass that copies the list's rows, all in one run.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/order_list_view.h"
#include "shell/order_list.h"

namespace {

using namespace rovanta;

constexpr int kRows = 66666;

void Fill(OrderList& list) {
  for (int i = 0; i < kRows; ++i) {
    Order order{std::to_string(1000000 + i), "buyer_" + std::to_string(i)};
    order.dealTime = DealTime{ReadDateTime("2017-05-01 12:00:00"), "2017-05-01 12:00:00"};
    order.daysLeftTenths = 125;
    list.InsertTop(std::move(order));
  }
  for (int r = 1; r < kRows; r += 2) list.SetSelected(r, true);
}

std::vector<std::string> Columns() { return {"a", "b", "c", "d"}; }

double DeleteEveryOther(OrderList& list) {
  QElapsedTimer t;
  t.start();
  const std::vector<int> rows = list.SelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.DeleteRow(*it);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double CopyPass(const OrderList& list) {
  QElapsedTimer t;
  t.start();
  std::vector<std::vector<std::string>> copy;
  copy.reserve(static_cast<size_t>(list.RowCount()));
  for (int r = 0; r < list.RowCount(); ++r) {
    std::vector<std::string> cells;
    cells.reserve(static_cast<size_t>(list.ColumnCount()));
    for (int c = 0; c < list.ColumnCount(); ++c) cells.push_back(list.Text(r, c));
    copy.push_back(std::move(cells));
  }
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (copy.size() != static_cast<size_t>(list.RowCount())) std::printf("copy lost rows\n");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  OrderList alone(Columns(), true);
  Fill(alone);
  const double copyMs = CopyPass(alone);
  const double aloneMs = DeleteEveryOther(alone);
  const bool aloneOk = alone.RowCount() == kRows - kRows / 2 && alone.Text(0, 0) == std::to_string(1000000 + kRows - 1);

  // Rows and selection first, as a fill and one shift-click leave them; the view then shows them.
  OrderList shown(Columns(), true);
  Fill(shown);
  shown.SetVisible(true);
  OrderListView view(shown, {{110, Qt::AlignLeft}, {150, Qt::AlignLeft}, {130, Qt::AlignLeft}, {60, Qt::AlignCenter}},
                     2, nullptr);
  view.resize(486, 508);
  view.show();
  QApplication::processEvents();
  const double viewMs = DeleteEveryOther(shown);
  QElapsedTimer settle;
  settle.start();
  QApplication::processEvents();  // whatever the view left for its next turn of the loop
  const double settleMs = static_cast<double>(settle.nsecsElapsed()) / 1e6;
  const bool viewOk = view.model()->rowCount() == shown.RowCount() && shown.SelectedCount() == 0;

  std::printf("\n%d rows, %d deleted one at a time from the bottom up (every other row, all selected).\n", kRows,
              kRows / 2);
  std::printf("%-44s %10s %10s\n", "", "ms", "x copy");
  std::printf("%-44s %10.2f %10.2f\n", "one pass copying the list (baseline)", copyMs, 1.0);
  std::printf("%-44s %10.2f %10.2f\n", "deletions, list alone", aloneMs, aloneMs / copyMs);
  std::printf("%-44s %10.2f %10.2f\n", "deletions, list with its view shown", viewMs, viewMs / copyMs);
  std::printf("%-44s %10.2f %10.2f\n", "  then the view's next turn of the loop", settleMs, settleMs / copyMs);
  std::printf("goal: deletions with widgets under 100 ms: %s; rows right: %s\n",
              viewMs + settleMs < 100.0 ? "met" : "NOT met", aloneOk && viewOk ? "yes" : "NO");
  return aloneOk && viewOk ? 0 : 1;
}
