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
// Nothing when the page lacks any header field (or has them out of order).
std::optional<RatingPost> BuildRatingPost(std::string_view page, std::string_view score, std::string_view reviewText);

// 1 when the reply page (UTF-8 bytes) shows success, else 0.
[[nodiscard]] int32_t RatingReplySucceeded(std::string_view replyBody);

// The step at which a rating that gave 0 stopped, for the rating history.
enum class RatingFailure {
  kNone,
  kNoRequester,
  kNotOrderNumber,
  kFormEmpty,         // the form page came back empty (no connection, time-out, empty reply)
  kNoForm,            // the page holds no rating form (a login page, an error page)
  kFormLacksFields,   // a rating form without all its header fields
  kFormTradeId,       // the form's parentTradeId is not an order number
  kReplyEmpty,        // the post's reply was empty
  kReplyNotSuccess,   // the post's reply is not the success page
  kLoginLost,         // the login is known to be gone: nothing was sent
};

// A few ASCII words for the diagnostic log: "none", "form-empty", ...
[[nodiscard]] std::string_view RatingFailureName(RatingFailure failure);

// Posts one rating through `requester` to the rating host (host[:port]). 1 on success, else 0.
// An order number that is not digits, or no requester, gives 0 with no request; a form whose
// parentTradeId is not digits gives 0 with no post. On 0, `why` (when given) names the step.
[[nodiscard]] int32_t SubmitRating(HttpRequester* requester, std::string_view ratingHost, std::string_view orderNumber,
                     std::string_view reviewText, std::string_view score, RatingFailure* why = nullptr);

// The same on the shell's HttpRequester and rating host. While the session's login is known to
// be gone it gives 0 with no request; a rating whose request ended on the login host reports
// the lost login.
[[nodiscard]] int32_t SubmitRating(Shell& shell, std::string_view orderNumber, std::string_view reviewText,
                     std::string_view score, RatingFailure* why = nullptr);

}  // namespace rovanta
