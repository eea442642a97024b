#include "orders/refresh_orders.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "orders/rating_deadlines.h"
#include "text/ascii.h"

namespace rovanta {

namespace {

using OrderSet = std::unordered_set<std::string>;

// Listed order numbers are digits only, so an exact match is the list's own comparison.
void RemoveRowsNotIn(OrderList& list, const OrderSet& keep) {
  for (int r = list.RowCount() - 1; r >= 0; --r) {
    if (keep.count(list.Text(r, 0)) == 0) list.DeleteRow(r);
  }
}

}  // namespace

void RefreshSoldOrders(Shell& shell) {
  RefreshSoldOrdersWith(shell, [&shell](int32_t p) { return PostSoldItemsQuery(shell, p); });
}

void RefreshSoldOrdersWith(Shell& shell, const SoldItemsFetch& fetch) {
  // Nothing changes until the last page is in: a reading cut short must not look like orders
  // that went away.
  std::vector<SoldItemsPage> pages;
  const QueryEnd end = ReadSoldItemsPages(shell, 1, fetch, [&pages](SoldItemsPage& p) { pages.push_back(std::move(p)); });
  if (end == QueryEnd::kLoginLost) return;
  if (end != QueryEnd::kLastPage) return StartBackgroundTimers(shell);

  OrderSet unrated, buyerRated;
  for (const SoldItemsPage& page : pages) {
    for (const SoldOrder& order : page.orders) {
      if (AllAsciiDigits(order.orderNumber)) (BuyerHasRated(order) ? buyerRated : unrated).insert(order.orderNumber);
    }
  }
  // A row stays where a fresh reading would put it: an order the buyer has rated since leaves
  // 超级列表框1 for 超级列表框2.
  RemoveRowsNotIn(shell.main.超级列表框1, unrated);
  RemoveRowsNotIn(shell.main.超级列表框2, buyerRated);
  for (SoldItemsPage& page : pages) FillListsFromPage(shell, std::move(page));
  ReadRatingDeadlines(shell);
}

void On时钟3Timer(Shell& shell) {
  if (shell.session.login.IsLost()) {
    LogEvent(shell, "timer", "name=refresh skipped=login-lost");
    return shell.main.时钟3.SetInterval(0);
  }
  int& waits = shell.session.refreshBusyWaits;
  if (shell.session.busy > 0 && waits < kRefreshBusyWaitMs / kRefreshRetryMs) {
    if (waits++ == 0) LogEvent(shell, "timer", "name=refresh skipped=busy");
    return shell.main.时钟3.SetInterval(kRefreshRetryMs);
  }
  // A window left open for good does not stop the readings: the refresh changes only the lists,
  // and whatever waits on that window finds its rows by order number.
  LogEvent(shell, "timer", waits > 0 && shell.session.busy > 0 ? "name=refresh busy-wait=over" : "name=refresh");
  waits = 0;
  RefreshSoldOrders(shell);
}

}  // namespace rovanta
