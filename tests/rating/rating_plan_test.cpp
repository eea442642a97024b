/*
 * Checks the plan of coming automatic ratings: which order is rated or held, at which run, with
 * what text and by what rule. Hand-written tables give orders, rules, a pool place and a first run
 * to PlanRatings and compare its steps one by one. A second test walks through a day minute by
 * minute with DueNow and PoolTextFor and wants the same ratings from the plan. The last one calls
 * PoolTextFor alone, for placeholders and the length limit. Chinese literals are UTF-8 and pass
 * through L first, because orders and rules hold local text.
 */
#include "rating/rating_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "text/charset.h"
#include "text/readings.h"

namespace rovanta {
namespace {

// A threshold of 5 days: an order is rated once its days left show below 5.0, that is from the
// first second more than 10.05 days (868 320 s) after its deal time.
constexpr DateTime kNow{2024, 3, 20, 12, 0, 0};
constexpr const char* kLeft4_9 = "2024-03-10 09:36:00";   // past the threshold
constexpr const char* kLeft4_95 = "2024-03-10 10:48:00";  // exactly 4.95, shown 5.0; 4.9 a second later
constexpr const char* kLeft4_96 = "2024-03-10 11:02:24";  // shown 5.0; 4.9 from 12:14:25
constexpr const char* kClosed = "2024-03-01 12:00:00";    // window closed four days ago
constexpr const char* kLastRunIn = "2024-03-17 10:47:59";  // 4.9 from 2024-03-27 12:00:00
constexpr const char* kLastRunOut = "2024-03-17 10:48:59"; // 4.9 one minute after that

// Used on input and expected text alike; a forgotten call would compare UTF-8 bytes with local
// ones and fail for Chinese characters.
std::string L(const char* utf8) { return Utf8ToLocal(utf8); }

std::string Show(const DateTime& d) {
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return out;
}

// A null dealTime leaves the field empty, which makes an order without a deal time. The number is
// not converted, so keep it plain ASCII.
PlanOrder Order(const char* number, const char* buyer, const char* dealTime, std::optional<RetryWait> retry = {}) {
  PlanOrder order{number, L(buyer), std::nullopt, retry};
  if (dealTime) order.dealTime = ReadDateTime(dealTime);
  return order;
}

// The pool keeps the order given, since the place counts through it. Held names are converted just
// as Order converts buyers, so that the two can match.
RatingRules Rules(std::vector<const char*> pool = {}, std::vector<const char*> held = {},
                  const char* goodText = "欢迎光临！", int32_t threshold = 5) {
  RatingRules rules;
  rules.thresholdDays = threshold;
  for (const char* name : held) rules.heldBuyers.insert(L(name));
  for (const char* text : pool) rules.pool.push_back(L(text));
  rules.goodText = L(goodText);
  return rules;
}

// A step with null text must have closes filled in, because the check then compares that pointer
// as a string; with a text given, closes is not looked at.
struct Step {
  const char* when;
  const char* order;
  const char* text;    // the text sent; nullptr: held
  const char* rule;
  const char* closes;  // a held order's end of window
};

// The runs are a minute apart, so a step's time is the first run at or after the order falls due.
// kLeft4_96 is due from 12:14:25: runs on the full minute take it at 12:15:00, runs at 40 seconds
// past at 12:14:40.
TEST(RatingPlan, ShowsEachOrderAtTheRunThatActsOnItWithItsTextAndRule) {
  struct Case {
    const char* why;
    std::vector<PlanOrder> orders;
    RatingRules rules;
    // A running count, taken modulo the pool's size: place 5 in a pool of three starts at index 2,
    // the third text, and the next order gets index 0.
    int64_t place;
    // Empty means the first run is at kNow itself; a time given here is the first run and sets the
    // seconds of the later ones.
    std::optional<DateTime> nextRun;
    int64_t horizon;
    std::vector<Step> plan;
  };
  const char* rule5 = "到期前 5 天";
  // Two expected times are sums. A window closes 15 days after the deal, so 2024-03-10 09:36:00
  // gives 2024-03-25 09:36:00. A failure at 11:58:30 with 5 minutes to wait is over at 12:03:30,
  // so the 12:04:00 run is the first to take the order.
  const Case cases[] = {
      {"4.95 days left show as 5.0, not below 5: rated at the first run that shows 4.9",
       {Order("A", "小明", kLeft4_95), Order("B", "小红", kLeft4_96)},
       Rules(), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:01:00", "A", "欢迎光临！", rule5, nullptr},
        {"2024-03-20 12:15:00", "B", "欢迎光临！", rule5, nullptr}}},
      {"orders past the threshold, even with their window closed, are rated at the first run",
       {Order("A", "小明", kLeft4_9), Order("B", "小红", kClosed)},
       Rules(), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "A", "欢迎光临！", rule5, nullptr},
        {"2024-03-20 12:00:00", "B", "欢迎光临！", rule5, nullptr}}},
      {"the runs keep the timer's own seconds",
       {Order("A", "小明", kLeft4_9), Order("B", "小红", kLeft4_96)},
       Rules(), 0, DateTime{2024, 3, 20, 12, 0, 40}, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:40", "A", "欢迎光临！", rule5, nullptr},
        {"2024-03-20 12:14:40", "B", "欢迎光临！", rule5, nullptr}}},
      {"the rule names the threshold",
       {Order("A", "小明", kLeft4_96)},
       Rules({}, {}, "欢迎光临！", 14), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "A", "欢迎光临！", "到期前 14 天", nullptr}}},
      {"a held buyer's order is left to the seller until its window closes and takes no pool text",
       {Order("H", "阿强", kLeft4_9), Order("A", "小明", kLeft4_9)},
       Rules({"好1 {买家}", "好2"}, {"阿强"}), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "H", nullptr, "保留", "2024-03-25 09:36:00"},
        {"2024-03-20 12:00:00", "A", "好1 小明", rule5, nullptr}}},
      {"pool texts in turn from the place, round the pool, placeholders replaced",
       {Order("A", "小明", kLeft4_9), Order("B", "小红", kLeft4_9), Order("C", "小刚", kLeft4_9),
        Order("D", "小丽", kLeft4_9)},
       Rules({"一{买家}", "二{订单号}", "三"}), 5, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "A", "三", rule5, nullptr},
        {"2024-03-20 12:00:00", "B", "一小红", rule5, nullptr},
        {"2024-03-20 12:00:00", "C", "二C", rule5, nullptr},
        {"2024-03-20 12:00:00", "D", "三", rule5, nullptr}}},
      {"with no pool the one good text is sent as it stands, placeholders and all",
       {Order("A", "小明", kLeft4_9)},
       Rules({}, {}, "欢迎{买家}光临"), 3, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "A", "欢迎{买家}光临", rule5, nullptr}}},
      {"an order without a deal time is not planned",
       {Order("A", "小明", nullptr), Order("B", "小红", kLeft4_9)},
       Rules(), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "B", "欢迎光临！", rule5, nullptr}}},
      {"the horizon ends the plan: an order due at its last run is in, one a minute later is not",
       {Order("A", "小明", kLastRunIn), Order("B", "小红", kLastRunOut)},
       Rules(), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-27 12:00:00", "A", "欢迎光临！", rule5, nullptr}}},
      {"in time order, in the list's order within one run, the texts following that order",
       {Order("L", "小明", kLeft4_96), Order("E1", "小红", kLeft4_9), Order("E2", "小刚", kLeft4_95),
        Order("E3", "小丽", kLeft4_9)},
       Rules({"一", "二", "三"}), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "E1", "一", rule5, nullptr},
        {"2024-03-20 12:00:00", "E3", "二", rule5, nullptr},
        {"2024-03-20 12:01:00", "E2", "三", rule5, nullptr},
        {"2024-03-20 12:15:00", "L", "一", rule5, nullptr}}},
      {"a failed order waits for its retry, and the order rated before it takes the text before",
       {Order("R", "小明", kLeft4_9, RetryWait{{2024, 3, 20, 11, 58, 30}, 5}), Order("A", "小红", kLeft4_9)},
       Rules({"一", "二"}), 0, std::nullopt, kPreviewHorizonSeconds,
       {{"2024-03-20 12:00:00", "A", "一", rule5, nullptr},
        {"2024-03-20 12:04:00", "R", "二", rule5, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<PlannedRating> plan = PlanRatings(c.orders, c.rules, c.place, kNow, c.horizon, c.nextRun);
    // Ends the test on a different count, as the loop below indexes both lists with the same i.
    ASSERT_EQ(plan.size(), c.plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
      const Step& want = c.plan[i];
      const PlannedRating& got = plan[i];
      SCOPED_TRACE(want.order);
      EXPECT_EQ(Show(got.when), want.when);
      EXPECT_EQ(got.orderNumber, want.order);
      EXPECT_EQ(got.rule, L(want.rule));
      if (want.text) {
        EXPECT_EQ(got.action, PlanAction::kGood);
        EXPECT_EQ(got.text, L(want.text));
        EXPECT_FALSE(got.textCut);
      } else {
        EXPECT_EQ(got.action, PlanAction::kHold);
        EXPECT_EQ(Show(got.windowCloses), want.closes);
      }
    }
  }
}

// The auto-rater run by run: every minute, each order still listed, in list order, is rated when
// DueNow says so and takes the pool's next text. Over a day that is exactly the plan taken at the
// start.
TEST(RatingPlan, AgreesRunByRunWithAnAutoRaterThatAsksDueNow) {
  // Not on kNow's full minute, so the plan has to take its run times from the first run it is
  // given.
  const DateTime start{2024, 3, 20, 12, 0, 23};
  std::vector<PlanOrder> orders;
  // Deal times 17 min 37 s apart, so that the threshold is crossed at every second of a minute
  // in turn, across the whole day and beyond it; some buyers held, some orders waiting to retry.
  for (int i = 0; i < 100; ++i) {
    PlanOrder order;
    order.number = "N" + std::to_string(i);
    order.buyer = i % 7 == 3 ? L("阿强") : "buyer" + std::to_string(i % 5);
    // The step is 1057 seconds, 37 more than full minutes; 37 and 60 share no factor, so 60 orders
    // in a row have 60 different seconds.
    if (i % 11 != 5) order.dealTime = AddSeconds(DateTime{2024, 3, 10, 8, 0, 0}, int64_t{i} * (17 * 60 + 37));
    // Order 1 failed 97 seconds before the start, at 11:58:46, and waits 16 minutes, until
    // 12:14:46. Its threshold was crossed that morning, so the 12:15:23 run is the first to take
    // it.
    if (i % 4 == 1) order.retry = RetryWait{AddSeconds(start, -(i * 97 % 3600)), 15 + i % 60};
    orders.push_back(order);
  }
  const RatingRules rules = Rules({"一{买家}", "二{订单号}", "三"}, {"阿强"});
  const int64_t place = 1;
  const std::vector<PlannedRating> plan = PlanRatings(orders, rules, place, kNow, 86400, start);
  ASSERT_GT(plan.size(), 40u) << "the day should see most of the orders rated or held";

  std::vector<PlannedRating> done;
  std::vector<bool> gone(orders.size(), false);
  int64_t next = place;
  // The end counts from kNow, as the plan's horizon does: the last run is at 11:59:23 the next
  // day, and one at 12:00:23 would lie beyond it.
  for (DateTime t = start; t <= AddSeconds(kNow, 86400); t = AddSeconds(t, 60)) {
    for (size_t i = 0; i < orders.size(); ++i) {
      // A rated order stays in the vector and its deal time would make it due again a minute
      // later, so gone stands in for its removal from the list.
      if (gone[i] || !DueNow(orders[i], rules, t)) continue;
      gone[i] = true;
      const PoolText text = PoolTextFor(rules, next++, orders[i].buyer, orders[i].number);
      done.push_back(PlannedRating{t, orders[i].number, orders[i].buyer, PlanAction::kGood, text.text, text.cut, {}, {}});
    }
  }
  std::vector<const PlannedRating*> rated;
  for (const PlannedRating& step : plan) {
    if (step.action == PlanAction::kGood) {
      rated.push_back(&step);
      continue;
    }
    // A held order is never rated, and the plan holds it when the rule would have rated it.
    RatingRules unheld = rules;
    unheld.heldBuyers.clear();
    PlanOrder order;
    for (const PlanOrder& o : orders)
      if (o.number == step.orderNumber) order = o;
    SCOPED_TRACE(step.orderNumber);
    EXPECT_EQ(step.buyer, L("阿强"));
    EXPECT_FALSE(DueNow(order, rules, step.when));
    EXPECT_TRUE(DueNow(order, unheld, step.when));
    // The first run has no run before it to ask about. A later hold must not have been due 60
    // seconds earlier, or the plan shows it too late.
    if (step.when > start) {
      EXPECT_FALSE(DueNow(order, unheld, AddSeconds(step.when, -60)));
    }
  }
  ASSERT_EQ(rated.size(), done.size());
  for (size_t i = 0; i < done.size(); ++i) {
    SCOPED_TRACE(done[i].orderNumber);
    EXPECT_EQ(rated[i]->orderNumber, done[i].orderNumber);
    EXPECT_EQ(Show(rated[i]->when), Show(done[i].when));
    EXPECT_EQ(rated[i]->text, done[i].text);
    EXPECT_EQ(rated[i]->rule, L("到期前 5 天"));
  }
}

// The limit at work is 255 bytes. 126 double-byte characters take 252, so a buyer of three bytes
// just fits; one of four makes 256, and dropping its last character leaves 254. After 254 letters
// a line break would also end at 256, so both its bytes go.
TEST(RatingPlan, PoolTextReplacesPlaceholdersAtCharactersAndCutsBetweenThem) {
  std::string han126;
  for (int i = 0; i < 126; ++i) han126 += L("好");
  struct Case {
    const char* why;
    std::string poolText;  // local text; empty: no pool
    std::string goodText;
    std::string buyer;
    std::string sent;
    bool cut;
  };
  // In the second case 0x81 is a GBK lead byte and '{' a valid trail byte, so the two are one
  // character and no placeholder opens there.
  const Case cases[] = {
      {"each placeholder, as often as it appears", L("{买家}{买家}/{订单号}"), "", L("小明"), L("小明小明/123"), false},
      {"a '{' that is a double-byte character's trail byte starts no placeholder",
       "\x81" + L("{买家}"), "", L("小明"), "\x81" + L("{买家}"), false},
      {"a text that fits the limit exactly is sent whole", han126 + L("{买家}"), "", "a" + L("好"),
       han126 + "a" + L("好"), false},
      {"a longer one is cut before the double-byte character that would cross the limit",
       han126 + L("{买家}"), "", "ab" + L("好"), han126 + "ab", true},
      {"nor is a line break split", std::string(254, 'x') + "\r\n" + "y", "", "", std::string(254, 'x'), true},
      {"the one good text is sent as it stands, long and with placeholders", "",
       std::string(300, 'x') + L("{买家}"), L("小明"), std::string(300, 'x') + L("{买家}"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RatingRules rules;
    // The text under test comes second, so place 3 reaches it by going round the pool: 3 modulo 2
    // is 1. With the pool left empty, goodText is used.
    if (!c.poolText.empty()) rules.pool = {"other", c.poolText};
    rules.goodText = c.goodText;
    const PoolText text = PoolTextFor(rules, 3, c.buyer, "123");
    EXPECT_EQ(text.text, c.sent);
    EXPECT_EQ(text.cut, c.cut);
  }
}

}  // namespace
}  // namespace rovanta
