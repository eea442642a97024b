#pragma once
// What the automatic rating will do with the orders of 超级列表框1, and when: one plan computed
// from the orders, the rules, the pool's place and a time. The auto-rater acts by the same rule
// (DueNow) and the rules window shows the plan, so what the seller is shown is what happens.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/rule_files.h"
#include "shell/order.h"
#include "text/readings.h"

namespace rovanta {

// How far ahead the rules window's preview looks.
inline constexpr int64_t kPreviewHorizonSeconds = 7 * 86400;

// After a failed automatic rating: the order is tried again `waitMinutes` after `lastTry`.
struct RetryWait {
  DateTime lastTry;
  int waitMinutes = 0;
};

// One order of 双方未评价订单, as far as the plan needs it.
struct PlanOrder {
  std::string number;
  std::string buyer;
  std::optional<DateTime> dealTime;  // none until the deadline reader has filled it
  std::optional<RetryWait> retry;    // after a failed automatic rating
};

// What the plan needs of a listed order: its number, buyer, deal time and the auto-rater's retry
// state.
[[nodiscard]] PlanOrder PlanOrderOf(const Order& order);

struct RatingRules {
  int32_t thresholdDays = 0;         // AutoRateDays: rated once fewer days than this are left
  std::set<std::string> heldBuyers;  // their orders are never rated automatically
  std::vector<std::string> pool;     // good texts taken in turn; when empty, goodText
  std::string goodText;              // the one good text, sent as it stands
};

enum class PlanAction {
  kGood,  // a good rating with `text`
  kHold,  // a held buyer's order: left for the seller, `windowCloses` says until when
};

struct PlannedRating {
  DateTime when;  // the run of the auto-rater that acts
  std::string orderNumber;
  std::string buyer;
  PlanAction action = PlanAction::kGood;
  std::string text;          // kGood: the bytes that will be sent
  bool textCut = false;      // kGood: a pool text cut to kGoodReviewMaxBytes
  DateTime windowCloses;     // the end of the order's 15-day window
  std::string rule;          // "到期前 N 天", or "保留" for a held buyer
};

// A good text of the pool and whether it had to be cut.
using PoolText = GoodReviewText;

// "到期前 N 天" for a threshold of N days (code page 936).
[[nodiscard]] std::string ThresholdRuleText(int32_t thresholdDays);

// Whether the auto-rater rates `order` (good) at `now`: it has a deal time whose days left, read
// as the list shows them (one decimal), are below the threshold, its buyer is not held, and the
// wait after a failed try is over.
[[nodiscard]] bool DueNow(const PlanOrder& order, const RatingRules& rules, const DateTime& now);

// The good text for the rating at pool place `place` (counted round the pool): the pool's text
// with {买家} and {订单号} replaced, cut to kGoodReviewMaxBytes between characters; with an empty
// pool the one good text exactly as it stands.
[[nodiscard]] PoolText PoolTextFor(const RatingRules& rules, int64_t place, std::string_view buyer,
                                   std::string_view orderNumber);

// What the auto-rater will do from `now` to `now + horizonSeconds`, in time order (orders acted
// on in one run keep their list order). It runs at `nextRun` (`now` when not given or already
// past) and every minute after; each order is planned at the first run at which DueNow holds, a
// held buyer's order at the first run at which it would hold but for the buyer. Good ratings take
// the pool's texts in turn from `poolPlace`, as if every post before them succeeded. Orders
// without a deal time are not planned.
[[nodiscard]] std::vector<PlannedRating> PlanRatings(const std::vector<PlanOrder>& orders, const RatingRules& rules,
                                                     int64_t poolPlace, const DateTime& now, int64_t horizonSeconds,
                                                     std::optional<DateTime> nextRun = std::nullopt);

}  // namespace rovanta
