#include "rating/rating_plan.h"

#include <algorithm>

#include "config/rule_files.h"
#include "history/rating_history.h"
#include "orders/rating_deadlines.h"
#include "rating/rating_timers.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

constexpr int64_t kRunSeconds = kAutoRateIntervalMs / 1000;

// The days left as the list's column shows them, below the threshold.
bool BelowThreshold(const DateTime& dealTime, int32_t thresholdDays, const DateTime& now) {
  return DaysLeftTenths(dealTime, now) < int64_t{thresholdDays} * 10;
}

bool WaitIsOver(const std::optional<RetryWait>& retry, const DateTime& now) {
  return !retry || DaysBetween(now, retry->lastTry) * 24 * 60 >= retry->waitMinutes;
}

int64_t SecondsOf(const DateTime& d) {
  return DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

}  // namespace

PlanOrder PlanOrderOf(const Order& order) {
  PlanOrder out{order.number, order.buyer, std::nullopt, std::nullopt};
  if (order.dealTime) out.dealTime = order.dealTime->when;
  if (order.autoRate) out.retry = RetryWait{order.autoRate->lastTry, order.autoRate->waitMinutes};
  return out;
}

std::string ThresholdRuleText(int32_t thresholdDays) {
  return RuleOf(RatingSource::kAuto, thresholdDays);
}

bool DueNow(const PlanOrder& order, const RatingRules& rules, const DateTime& now) {
  return order.dealTime && !rules.heldBuyers.contains(order.buyer) &&
         BelowThreshold(*order.dealTime, rules.thresholdDays, now) && WaitIsOver(order.retry, now);
}

PoolText PoolTextFor(const RatingRules& rules, int64_t place, std::string_view buyer, std::string_view orderNumber) {
  const auto n = static_cast<int64_t>(rules.pool.size());
  const size_t at = n == 0 ? 0 : static_cast<size_t>((place % n + n) % n);
  return GoodReviewForOrder(rules.pool, at, rules.goodText, buyer, orderNumber);
}

std::vector<PlannedRating> PlanRatings(const std::vector<PlanOrder>& orders, const RatingRules& rules,
                                       int64_t poolPlace, const DateTime& now, int64_t horizonSeconds,
                                       std::optional<DateTime> nextRun) {
  const DateTime first = nextRun && *nextRun > now ? *nextRun : now;
  const DateTime last = AddSeconds(now, horizonSeconds);
  if (first > last) return {};
  const int64_t lastRun = (SecondsOf(last) - SecondsOf(first)) / kRunSeconds;
  const auto runAt = [&](int64_t k) { return AddSeconds(first, k * kRunSeconds); };

  std::vector<PlannedRating> plan;
  for (const PlanOrder& order : orders) {
    if (!order.dealTime) continue;
    const bool held = rules.heldBuyers.contains(order.buyer);
    // Both parts of the rule only ever turn true as time goes on, so the first run at which the
    // rule holds is found by halving the runs in the horizon.
    const auto acts = [&](int64_t k) {
      const DateTime t = runAt(k);
      return BelowThreshold(*order.dealTime, rules.thresholdDays, t) && (held || WaitIsOver(order.retry, t));
    };
    if (!acts(lastRun)) continue;
    int64_t lo = -1, hi = lastRun;  // acts(hi); lo is before the first run or a run that does not act
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (acts(mid) ? hi : lo) = mid;
    }
    PlannedRating step;
    step.when = runAt(hi);
    step.orderNumber = order.number;
    step.buyer = order.buyer;
    step.action = held ? PlanAction::kHold : PlanAction::kGood;
    step.windowCloses = AddSeconds(*order.dealTime, int64_t{kRatingWindowDays} * 86400);
    step.rule = held ? Local(txt::kRuleHeld) : ThresholdRuleText(rules.thresholdDays);
    plan.push_back(std::move(step));
  }
  std::stable_sort(plan.begin(), plan.end(),
                   [](const PlannedRating& a, const PlannedRating& b) { return a.when < b.when; });
  // The texts last: a post takes the pool's next text only after the posts before it.
  int64_t place = poolPlace;
  for (PlannedRating& step : plan) {
    if (step.action != PlanAction::kGood) continue;
    PoolText text = PoolTextFor(rules, place++, step.buyer, step.orderNumber);
    step.text = std::move(text.text);
    step.textCut = text.cut;
  }
  return plan;
}

}  // namespace rovanta
