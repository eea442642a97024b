#pragma once
// The rating deadline reader: the deal time and days left of every order of 超级列表框1.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/order_list.h"
#include "shell/shell.h"

namespace rovanta {

inline constexpr int kKeepAliveIntervalMs = 600'000;
inline constexpr int kAutoRateIntervalMs = 60'000;
inline constexpr int kDeadlinePauseMs = 1000;
// The longest refresh interval a timer can hold (2^31 - 1 ms).
inline constexpr int32_t kMaxRefreshMinutes = 35'791;

// 时钟3's interval for the session's refresh minutes: 0 when the refresh is off.
[[nodiscard]] int RefreshIntervalMs(const Shell& shell);

// How soon a timer whose run is overdue fires once the handler that armed it has returned.
inline constexpr int kOverdueTimerMs = 1;

// Starts the keep-alive, auto-rating and refresh timers, as the end of a reading does. The
// keep-alive and the auto-rater start with their full interval unless their due time (Session)
// has passed: then they run at once (kOverdueTimerMs).
void StartBackgroundTimers(Shell& shell);

// Arms `timer` with `intervalMs` and keeps the moment it will fire in `due`: how the keep-alive
// and the auto-rater re-arm themselves.
void ArmFromNow(Shell& shell, Timer& timer, std::optional<DateTime>& due, int intervalMs);

// Fetches the detail page of each row whose deal time is missing, fills columns 2 and 3, then
// sorts the list and starts the timers. Rows are found by order number after every pause, so a
// row deleted meanwhile is skipped and one that moved up is still read. A detail page without
// its deal time interrupts the run and sends the main browser to the detail page (for its
// verification step), while the keep-alive and the auto-rater go on with the rows that have a
// deal time and the refresh stays armed; the next run goes on where this one stopped. While the
// browser shows the verification page, nothing sends it elsewhere: a run then skips the rows it
// cannot read, reads the others and asks the seller for the code. A detail request that ends on
// the login host reports the lost login and ends the run; while the login is known to be gone
// nothing is fetched.
void ReadRatingDeadlines(Shell& shell);

// Whether 超文本浏览框1 stands on the verification page, waiting for the seller's code: no reader
// or retry sends it elsewhere or hides it then.
[[nodiscard]] bool BrowserShowsVerification(const Shell& shell);

// "https://" + trade host + the detail path, with "?bizOrderId=" + orderNumber when one is given.
[[nodiscard]] std::string TradeDetailUrl(const Endpoints& endpoints, const std::string& orderNumber = {});

// Sorts the rows by deal time, oldest first; rows not yet dated (or whose deal time could not be
// read) come first, in the order they stood.
void SortByDealTime(OrderList& list);
void SortByDealTime(Shell& shell);  // on 超级列表框1

}  // namespace rovanta
