#pragma once
// Every rating the commands and the auto-rating timer post goes into the rating history: the
// Rater they are given writes the row (result 未知) first, then posts through the inner rater,
// then completes the row with the result and, for a failure, the step that failed. A post whose
// outcome nobody could tell keeps its row 未知 until a read-back of the order's form settles it;
// the order is not posted again before. Nothing the history does holds a rating back: an
// unwritable history only shows in the history window.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "history/rating_history.h"
#include "rating/rating_commands.h"
#include "rating/submit_rating.h"
#include "shell/shell.h"

namespace rovanta {

// A rating post that also says where a failure stopped (left as kNone when it cannot tell).
using ExplainingRater = std::function<int32_t(const Order& order, const std::string& reviewText,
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

// The Rater for one source (双击, 批量, 自动). It records the row of the order it is given (its
// buyer, and its list by the list's name "超级列表1" or "超级列表2") under SellerNick at the
// shell's clock, posts, and records the outcome. `shell` and
// `history` must outlive it.
[[nodiscard]] Rater RecordingRater(Shell& shell, RatingHistory& history, RatingSource source, RecordingOptions options = {});

// The reason stored and shown for a rating that failed, in the seller's words (local text).
[[nodiscard]] std::string RatingFailureReason(RatingFailure step);

// The requester's own account of its last failure (time-out, refused certificate, ...), ASCII,
// or empty. It goes to the diagnostic log and a tooltip, never into a stored or shown reason.
[[nodiscard]] std::string RequesterFailureDetail(const HttpRequester* requester);

// Puts how a rating ended into the session's lastRating, for the command or timer that asked.
void NoteRatingEnd(Shell& shell, int32_t result, RatingFailure why);

// 未知 rows looked at by one settling; the rest wait for the next.
inline constexpr size_t kMaxUnknownRowsSettled = 100;

// Settles the 未知 rows of the open history (only those of `orderNumber` when it is given) by
// one read-back of each order's form: rated → 成功 (the newest row of the order; older ones are
// 失败 "未发出", and so are all when a row already holds its success), closed → 失败
// "已超过评价期限", awaiting a rating → 失败 "未发出"; a form that cannot be read leaves its rows
// 未知 and ends the settling. Nothing is posted; nothing is asked while the login is gone.
// Gives what the form of `orderNumber` said, or nothing when it had no 未知 row.
std::optional<FormState> SettleUnknownRatings(Shell& shell, RatingHistory& history, std::string_view orderNumber = {});

// From now on every reading of the sold orders that comes to its end settles the 未知 rows of
// SellerNick's history in `accountDir()` (after a kill, or a lost reply whose form could not be
// read back): the first reading after a start settles what the last run left, and a read-back
// that failed is tried again at the next reading. `shell` and `history` must outlive it, or
// StopSettlingAfterReadings must be called first.
void SettleAfterEachReading(Shell& shell, RatingHistory& history, std::function<std::string()> accountDir);

// A held buyer's order that leaves 超级列表框1 after its window closed un-rated gets its row in the
// history: result 未评价, rule 保留, nothing sent.
void RecordHeldOrdersClosed(Shell& shell, RatingHistory& history, std::function<std::string()> accountDir);
void StopSettlingAfterReadings(Shell& shell);

}  // namespace rovanta
