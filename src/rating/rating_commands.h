#pragma once
// The user's rating commands: double-click on either order list, and the menu command
// "评价选中订单" for the selected rows of the list the menu was opened on.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rating/rating_plan.h"
#include "shell/order.h"
#include "shell/shell.h"

namespace rovanta {

// Posts one rating and gives 1 or 0: (the order as its list holds it, reviewText, score).
// Commands take one so that tests can script the outcomes; an empty Rater means SubmitRating on
// the shell.
using Rater = std::function<int32_t(const Order& order, const std::string& reviewText, const std::string& score)>;
[[nodiscard]] Rater ShellRater(Shell& shell);
// `rate`, or ShellRater when it is empty: what every command and timer posts through.
[[nodiscard]] Rater RaterOrShell(Shell& shell, const Rater& rate);

// The rules as the session holds them now: AutoRateDays, the held buyers, the pool of good texts
// and GeneralGoodReview.
[[nodiscard]] RatingRules RatingRulesOf(const Shell& shell);

// The good text `order` gets now, whichever command or timer rates it: the pool's text at the
// session's place (PoolTextFor), or GeneralGoodReview as it stands when the pool is empty. The
// place moves only once a post has gone through, so a rater asking while it posts gets the text
// it was given, and whether it was cut.
[[nodiscard]] PoolText GoodTextFor(const Shell& shell, const Order& order);

// A good rating of `order` through `rate` with GoodTextFor. When it goes through and the pool
// holds texts, the place moves to the next text and is stored in the account's settings at once;
// a failed or unsettled post leaves its text to the next rating.
[[nodiscard]] int32_t RateGood(Shell& shell, const Rater& rate, const Order& order);

// The preset of the order from the account's preset file, else GeneralBadReview. An order
// number that is not digits has no preset.
[[nodiscard]] std::string BadReviewFor(const Shell& shell, std::string_view orderNumber);

// "https://" + rating host + "/RateDetailSeller.htm?parentTradeId=" + orderNumber, and the
// seller's rating overview "https://" + rating host + "/myRate.htm".
[[nodiscard]] std::string BuyerRatingPageUrl(const Shell& shell, std::string_view orderNumber);
[[nodiscard]] std::string RatingOverviewUrl(const Shell& shell);

// While the session's login is known to be gone no command rates anything; a batch that finds it
// gone stops there, leaving the rows not yet tried, and shows no finishing message. Each command
// counts as busy in the session while it runs (a refresh waits for it).

// A double-click whose rating failed keeps its row and shows "评价失败：" + the reason in part 1,
// with the requester's own account of the failure, if any, as its tooltip.

// Good rating of the current row of 超级列表框1; the row goes and "评价完成。" shows on success.
void On超级列表框1DoubleClicked(Shell& shell, const Rater& rate = {});

// Bad rating of the current row of 超级列表框2; on success the buyer's rating page opens in the
// secondary window, and once it has been closed the row goes and the status says so.
void On超级列表框2DoubleClicked(Shell& shell, const Rater& rate = {});

// Rates the selected rows of the list named by ActiveListName, bottom row first. Only the rows
// whose rating succeeded are removed; when any failed, the status says how many and that they
// are still listed. On 超级列表框2 the rating overview opens unless every rating failed.
// ActiveListName is empty afterwards.
void On评价选中订单Chosen(Shell& shell, const Rater& rate = {});

}  // namespace rovanta
