#pragma once
// The sold-order query: posts the sold-items search page by page and sorts every order found
// into 超级列表框1 (neither side has rated) or 超级列表框2 (the buyer has rated).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "text/page_pattern.h"

namespace rovanta {

inline constexpr size_t kSoldItemsPageSize = 15;
// A server that keeps answering with full pages (each one a page further on) still lets the
// query end: 1.5 million orders is far beyond any seller's unrated orders.
inline constexpr int32_t kMaxSoldItemsPages = 100'000;

// One order as a reply lists it, its texts decoded.
struct SoldOrder {
  std::string orderNumber;  // as the page writes it
  std::string buyer;        // column 1
  std::string status;       // the rating status text
};

// What one reply of the sold-items search holds.
struct SoldItemsPage {
  bool hasOrderBlock = false;            // a "mainOrders" script block was found
  std::vector<SoldOrder> orders;         // one per match of the order pattern, in page order
  std::optional<int32_t> currentPage;    // the page number the reply says it is
};

// Reads a reply body without touching any list.
[[nodiscard]] SoldItemsPage ParseSoldItemsPage(std::string_view body);

struct FilledPage {
  bool hasOrderBlock = false;
  size_t orderMatches = 0;  // every match counts, listed or not
  std::optional<int32_t> currentPage;
};

// Reads one reply and inserts every new order at the top of its list, in page order. Orders
// already in their target list are left alone, and so are order numbers that are not decimal
// digits.
FilledPage FillListsFromPage(Shell& shell, std::string_view body);
// The same with a reply already read.
FilledPage FillListsFromPage(Shell& shell, SoldItemsPage page);

// Whether an order of a reply belongs in 超级列表框2 (the buyer has rated) rather than 超级列表框1.
[[nodiscard]] bool BuyerHasRated(const SoldOrder& order);

// The form body of the search for `page` (nothing URL-encoded).
[[nodiscard]] std::string SoldItemsQueryBody(int32_t page, std::string_view sellerUserId);

// "https://" + trade host + the sold-items path with its query.
[[nodiscard]] std::string SoldItemsQueryUrl(const Endpoints& endpoints);

// Reads page `page` and every page after it, then the rating deadlines. Stops the timers first
// (keep-alive, auto-rating and the refresh); the deadline reader starts them again. A page that
// ends on the login host reports the lost login and ends the query. A reading that ends early
// (no reply, an error page, a time-out) arms a retry (ArmReadingRetry); after an empty reply the
// browser also looks at the sold-items page out of sight, so that a login page or a verification
// there comes up for the seller.
void QuerySoldOrders(Shell& shell, int32_t page);

// The same paging with the fetch of one page supplied by the caller (the reply body for the
// page asked for; empty for no reply). QuerySoldOrders posts through HttpRequester.
using SoldItemsFetch = std::function<std::string(int32_t page)>;
void QuerySoldOrdersWith(Shell& shell, int32_t page, const SoldItemsFetch& fetch);

// How a reading of the result pages ended.
enum class QueryEnd {
  kLastPage,       // every page read; the deadline reader comes next
  kNoReply,        // a page came back empty
  kLoginLost,      // the login is gone (a page ended on the login host, or it was gone before)
  kNoOrderBlock,   // a page without the order block
  kTooManyOrders,  // a page with more matches than a page holds
  kNoUserId,       // SellerUserId is not digits: nothing was asked
};

// Whether a reading that ended so is tried again: it did not come to its last page for a reason
// that may pass (not a lost login, which the login watch handles, nor an unusable user id).
[[nodiscard]] bool EndedEarly(QueryEnd end);

// Minutes before the next try when `failures` readings in a row (this one included) ended
// early: 1, 2, 4, 8, then 15 from the fifth on.
[[nodiscard]] int32_t ReadingRetryMinutes(int32_t failures);

// A reading ended early: counts it, arms 时钟3 (whose run reads the lists again) with the
// backoff and says "读取订单失败，N 分钟后重试。" in part 1 of 状态条1. A reading that comes to its
// last page resets the count.
void ArmReadingRetry(Shell& shell, QueryEnd end);

// The paging of QuerySoldOrders: stops the timers, then asks for `page` and the pages after it,
// handing each reply that holds an order block to `onPage` before the next page is asked for.
// Touches no list itself. `fetch` reports a lost login to the session itself.
[[nodiscard]] QueryEnd ReadSoldItemsPages(Shell& shell, int32_t page, const SoldItemsFetch& fetch,
                            const std::function<void(SoldItemsPage& page)>& onPage);

// One page of the search through HttpRequester; a reply that ended on the login host is
// reported to the session as a lost login.
[[nodiscard]] std::string PostSoldItemsQuery(Shell& shell, int32_t page);

}  // namespace rovanta
