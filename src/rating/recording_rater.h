#pragma once
// Every rating the commands and the auto-rating timer post goes into the rating history: the
// Rater they are given writes the row (result 未知) first, then posts through the inner rater,
// then completes the row with the result and, for a failure, the step that failed. Nothing the
// history does holds a rating back: an unwritable history only shows in the history window.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "history/rating_history.h"
#include "rating/rating_commands.h"
#include "rating/submit_rating.h"
#include "shell/shell.h"

namespace rovanta {

// A rating post that also says where a failure stopped (left as kNone when it cannot tell).
using ExplainingRater = std::function<int32_t(const std::string& orderNumber, const std::string& reviewText,
                                              const std::string& score, RatingFailure& why)>;

// SubmitRating on the shell's HttpRequester and rating host.
[[nodiscard]] ExplainingRater ShellExplainingRater(Shell& shell);
// A plain Rater (a test's scripted one) as an ExplainingRater that names no step.
[[nodiscard]] ExplainingRater Explaining(Rater rate);

struct RecordingOptions {
  // The directory of the account's files, asked at each rating; empty: AccountDataDir(shell).
  std::function<std::string()> accountDir;
  // The post itself; empty: ShellExplainingRater.
  ExplainingRater inner;
};

// The Rater for one source (双击, 批量, 自动). It finds the order's buyer name and list in the
// shell's lists (a good rating looks in 超级列表框1 first, a bad one in 超级列表框2), records the
// row under SellerNick at the shell's clock, posts, and records the outcome. `shell` and
// `history` must outlive it.
[[nodiscard]] Rater RecordingRater(Shell& shell, RatingHistory& history, RatingSource source, RecordingOptions options = {});

// The reason stored for a failed step (local text); the requester's own detail follows it.
[[nodiscard]] std::string RatingFailureReason(RatingFailure step, std::string_view requesterDetail = {});

// The requester's own account of its last failure (time-out, refused certificate, ...) as a
// local text, or empty. This is the one place the requester's failure enters the history.
[[nodiscard]] std::string RequesterFailureDetail(const HttpRequester* requester);

}  // namespace rovanta
