#pragma once
// Keeping the lists current over a long run: the sold orders are read again with the query's
// own paging; new orders are added as the query adds them, rows whose orders two readings in a
// row did not return go (an order moving between pages while they are read is missed by one), a
// row whose order was read into the other list goes at once, and rows that stay keep every text
// (deal time, days left). The deadline reader then fetches
// only the rows still without a deal time, and starts the timers again.
#include <cstdint>

#include "orders/sold_orders.h"
#include "shell/shell.h"

namespace rovanta {

// How soon a refresh that had to wait for an open command or window looks again.
inline constexpr int kRefreshRetryMs = 5000;
// The longest a refresh waits for them: it goes ahead then, with the window still open.
inline constexpr int kRefreshBusyWaitMs = 10 * 60'000;

// Reads every page, then brings both lists to what it read and calls the deadline reader. A
// reading that does not come to its last page (no reply, a page without orders, time-out)
// changes no list, starts the keep-alive and the auto-rater again and arms the retry of the
// reading (ArmReadingRetry); a lost login leaves the timers to the login watch.
void RefreshSoldOrders(Shell& shell);
void RefreshSoldOrdersWith(Shell& shell, const SoldItemsFetch& fetch);

// 时钟3 fired. While a rating command or a modal window is open the refresh waits for it (the
// timer looks again after kRefreshRetryMs), for kRefreshBusyWaitMs at most; the wait is logged
// once. While the login is gone nothing runs.
void On时钟3Timer(Shell& shell);

}  // namespace rovanta
