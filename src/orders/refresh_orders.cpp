#include "orders/refresh_orders.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "orders/rating_deadlines.h"
#include "shell/held_buyers.h"
#include "text/ascii.h"

namespace rovanta {

namespace {

using OrderSet = std::unordered_set<std::string>;

// Listed order numbers are digits only, so an exact match is the list's own comparison. A row
// whose order was read into the other list goes at once; one whose order the reading missed goes
// only when the reading before missed it too (`missedOnce`, which keeps this reading's misses):
// an order that moved from a page not yet read to one already read is missing from one reading.
void RemoveRowsMissedTwice(Shell& shell, OrderList& list, const OrderSet& here, const OrderSet& there,
                           std::unordered_set<std::string>& missedOnce) {
  std::unordered_set<std::string> missed;
  for (int r = list.RowCount() - 1; r >= 0; --r) {
    const std::string& order = list.At(r).number;
    if (here.count(order) != 0) continue;
    if (there.count(order) == 0 && missedOnce.count(order) == 0) {
      missed.insert(order);
      continue;
    }
    if (there.count(order) == 0) NoteRowLeavingUnrated(shell, list, r);
    list.DeleteRow(r);
  }
  missedOnce = std::move(missed);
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
  if (end != QueryEnd::kLastPage) {
    // The rows already read stay good: the keep-alive and the auto-rater go on with them, and
    // the reading is tried again after the backoff rather than a whole refresh interval.
    StartBackgroundTimers(shell);
    if (EndedEarly(end)) ArmReadingRetry(shell, end);
    return;
  }

  OrderSet unrated, buyerRated;
  for (const SoldItemsPage& page : pages) {
    for (const SoldOrder& order : page.orders) {
      if (AllAsciiDigits(order.orderNumber)) (BuyerHasRated(order) ? buyerRated : unrated).insert(order.orderNumber);
    }
  }
  // A row stays where a fresh reading would put it: an order the buyer has rated since leaves
  // 超级列表框1 for 超级列表框2.
  RemoveRowsMissedTwice(shell, shell.main.超级列表框1, unrated, buyerRated, shell.session.missedOnce1);
  RemoveRowsMissedTwice(shell, shell.main.超级列表框2, buyerRated, unrated, shell.session.missedOnce2);
  for (SoldItemsPage& page : pages) FillListsFromPage(shell, std::move(page));
  if (shell.session.afterReading) shell.session.afterReading();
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
