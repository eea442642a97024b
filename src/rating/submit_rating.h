#pragma once
// The rating post: fetch the order's rating form, take its header and item fields, post the
// form with the caller's score and review text, and tell success by the reply page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "text/ascii.h"

namespace rovanta {

class HttpRequester;

inline constexpr std::string_view kGoodScore = "1";
inline constexpr std::string_view kBadScore = "-1";

// An order number may go into an address: one or more ASCII digits, nothing else.
[[nodiscard]] inline bool IsOrderNumber(std::string_view orderNumber) { return AllAsciiDigits(orderNumber); }

// The review text as it goes into the body: "&", "+" and "%" as %26, %2B and %25 (so that the
// text arrives whole), every other byte unchanged. None of the three is ever a GBK trail byte.
[[nodiscard]] std::string EscapeReviewText(std::string_view reviewText);

// The form post built from a rating form page: the body and the parentTradeId it goes to.
struct RatingPost {
  std::string parentTradeId;
  std::string body;
};
// Every captured value is HTML-unescaped; those sent as captured then go through
// EscapeReviewText, the three encoded item fields through FormUrlEncode. Nothing when the page
// lacks any header field (or has them out of order).
std::optional<RatingPost> BuildRatingPost(std::string_view page, std::string_view score, std::string_view reviewText);

// 1 when the reply page (UTF-8 bytes) shows success, else 0.
[[nodiscard]] int32_t RatingReplySucceeded(std::string_view replyBody);

// How a rating ended: for a 0, the step at which it stopped; for a 1, kNone when the reply
// said so, or how the order's form, read back, said so.
enum class RatingFailure {
  kNone,
  kNoRequester,
  kNotOrderNumber,
  kFormEmpty,         // the form page came back empty (no connection, time-out, empty reply)
  kNoForm,            // the page holds no rating form (a login page, an error page)
  kFormLacksFields,   // a rating form without all its header fields
  kFormTradeId,       // the form's parentTradeId is not an order number
  kReplyEmpty,        // the post's reply was empty; the form read back still asks for a rating
  kReplyNotSuccess,   // the post's reply is not the success page; the form still asks
  kLoginLost,         // the login is known to be gone: nothing was sent
  kWindowClosed,      // the form says the rating window has closed: no try can succeed
  kUnsettled,         // the post went out unanswered and the form could not be read back
  kReadBackRated,     // 1: the reply lacked the success text, the form read back says rated
  kRatedElsewhere,    // 1: the form said rated before anything was posted
};

// What the marketplace's rating form page says of its order.
enum class FormState {
  kUnrated,     // the form with its header fields: the order awaits the rating
  kRated,       // the order has been rated
  kClosed,      // the rating window has closed
  kUnreadable,  // anything else (no reply, a login page, an error page)
};
[[nodiscard]] FormState ReadFormState(std::string_view formPage);

// One GET of the order's rating form, and what it says. Nothing is posted.
[[nodiscard]] FormState ReadBackOrder(HttpRequester* requester, std::string_view ratingHost, std::string_view orderNumber);

// A few ASCII words for the diagnostic log: "none", "form-empty", ...
[[nodiscard]] std::string_view RatingFailureName(RatingFailure failure);

// Posts one rating through `requester` to the rating host (host[:port]). 1 on success, else 0.
// An order number that is not digits, or no requester, gives 0 with no request; a form whose
// parentTradeId is not digits gives 0 with no post. A form that says the order is rated gives 1,
// one that says its window has closed 0, both without a post. The post goes out on a connection
// of its own; a reply without the success text is settled by one read-back of the form, never by
// a second post. `why` (when given) says how it ended.
[[nodiscard]] int32_t SubmitRating(HttpRequester* requester, std::string_view ratingHost, std::string_view orderNumber,
                     std::string_view reviewText, std::string_view score, RatingFailure* why = nullptr);

// The same on the shell's HttpRequester and rating host. While the session's login is known to
// be gone it gives 0 with no request; a rating whose request ended on the login host reports
// the lost login, and one answered by another page than the form or the success page while the
// login is found gone ends as kLoginLost.
[[nodiscard]] int32_t SubmitRating(Shell& shell, std::string_view orderNumber, std::string_view reviewText,
                     std::string_view score, RatingFailure* why = nullptr);

}  // namespace rovanta
