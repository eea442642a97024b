#include "rating/rating_timers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <tuple>

#include "config/account_dir.h"
#include "orders/rating_deadlines.h"
#include "rating/rating_plan.h"
#include "support/list_columns.h"
#include "support/listed_orders.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// Deal times against a fixed "now" of 2024-03-20 12:00:00; the 15-day window leaves
// 15 - (now - deal) days.
constexpr DateTime kNow{2024, 3, 20, 12, 0, 0};
constexpr const char* kLeft4_9 = "2024-03-10 09:36:00";   // 10.1 days ago
constexpr const char* kLeft5_0 = "2024-03-10 12:00:00";   // 10 days ago
constexpr const char* kLeft4_96 = "2024-03-10 11:02:24";  // 4.96 days left, shown as 5.0
constexpr const char* kLeft4_95 = "2024-03-10 10:48:00";  // 4.95 days left, shown as 5.0
constexpr const char* kLeftMinus0_1 = "2024-03-05 09:36:00";
constexpr const char* kLeftMinus0_04 = "2024-03-05 11:02:24";  // shown as 0.0
constexpr const char* kLeft0_0 = "2024-03-05 12:00:00";
constexpr const char* kLeft0_5 = "2024-03-06 00:00:00";
constexpr const char* kLeft12_0 = "2024-03-17 12:00:00";

std::string Days(const char* utf8) { return Local(utf8); }

class AutoRatingTest : public ::testing::Test {
 protected:
  AutoRatingTest() : clock(kNow) {
    shell.services.clock = &clock;
    shell.globals.GeneralGoodReview = Local("欢迎光临！");
    shell.main.时钟2.SetInterval(60'000);
  }
  // Rows top to bottom as given: {order number, deal time}, days left as an earlier run left them.
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      shell.main.超级列表框1.InsertTop(test::DatedOrder(it->first, "buyer", it->second, kStaleTenths));
  }
  static constexpr int64_t kStaleTenths = 999;
  Rater Recorder() {
    return [this](const Order& order, const std::string& text, const std::string& score) {
      const std::string& n = order.number;
      EXPECT_EQ(text, Local("欢迎光临！"));
      EXPECT_EQ(score, "1");
      EXPECT_EQ(shell.main.时钟2.Interval(), 0) << "the timer runs stopped";
      rated.push_back(n);
      return result;
    };
  }
  std::vector<std::string> Orders() const {
    return test::Column(shell.main.超级列表框1, 0);
  }

  ManualClock clock;
  Shell shell;
  std::vector<std::string> rated;
  int32_t result = 1;
};

// The threshold's edges: the days left as the text rounds them, compared with AutoRateDays.
TEST_F(AutoRatingTest, OnlyRowsWithFewerDaysLeftThanTheThresholdAreRatedTheOthersRefreshed) {
  struct Row {
    const char* order;
    const char* dealTime;
    bool rated;
    const char* shown;  // the days-left text a row keeps
  };
  struct Case {
    int32_t threshold;
    std::vector<Row> rows;
    const char* why;
  };
  const std::vector<Case> cases = {
      {5, {{"1", kLeft4_9, true, ""}, {"2", kLeft5_0, false, "5.0天"}, {"3", kLeft4_96, false, "5.0天"}},
       "4.96 days show as 5.0: not below 5"},
      {5, {{"1", kLeft4_95, false, "5.0天"}}, "4.95 days, halfway, show as 5.0: not below 5"},
      {0, {{"1", kLeft0_0, false, "0.0天"}, {"2", kLeftMinus0_1, true, ""}, {"3", kLeft0_5, false, "0.5天"}},
       "threshold 0: only negative days left"},
      {0, {{"1", kLeftMinus0_04, false, "0.0天"}}, "-0.04 days show as 0.0: not below 0"},
  };
  for (const Case& c : cases) {
    while (shell.main.超级列表框1.RowCount() > 0) shell.main.超级列表框1.DeleteRow(0);
    rated.clear();
    shell.globals.AutoRateDays = c.threshold;
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> expectRated, expectKept, expectShown;
    for (const Row& r : c.rows) {
      rows.emplace_back(r.order, r.dealTime);
      (r.rated ? expectRated : expectKept).push_back(r.order);
      if (!r.rated) expectShown.push_back(Days(r.shown));
    }
    Fill(rows);
    On时钟2Timer(shell, Recorder());
    EXPECT_EQ(rated, expectRated) << c.why;
    EXPECT_EQ(Orders(), expectKept) << c.why;
    EXPECT_EQ(test::Column(shell.main.超级列表框1, 3), expectShown) << c.why;
    EXPECT_EQ(shell.main.时钟2.Interval(), 60'000) << c.why;
  }
}

TEST_F(AutoRatingTest, RowsOneAndThreeRatedInOneRunAndExactlyThoseRemoved) {
  shell.globals.AutoRateDays = 5;
  Fill({{"10", kLeft12_0}, {"11", kLeft4_9}, {"12", kLeft12_0}, {"13", kLeftMinus0_1}, {"14", kLeft5_0}});
  std::vector<int> removed;
  OrderList::Observer observer;
  observer.rowRemoved = [&](int row) { removed.push_back(row); };
  shell.main.超级列表框1.SetObserver(observer);
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(rated, (std::vector<std::string>{"11", "13"}));
  EXPECT_EQ(removed, (std::vector<int>{3, 1}));
  EXPECT_EQ(Orders(), (std::vector<std::string>{"10", "12", "14"}));
}

// A held buyer's orders are never due, however few days they have left; their days are still
// shown anew, and the other buyers' due orders are rated in the same run.
TEST_F(AutoRatingTest, HeldBuyersOrdersAreLeftListedWhileOthersAreRated) {
  shell.globals.AutoRateDays = 5;
  shell.session.rules.heldBuyers = {"held"};
  for (const auto& [number, buyer, dealTime] :
       {std::tuple{"3", "held", kLeftMinus0_1}, std::tuple{"2", "buyer", kLeft4_9}, std::tuple{"1", "held", kLeft4_9}}) {
    shell.main.超级列表框1.InsertTop(test::DatedOrder(number, buyer, dealTime, kStaleTenths));
  }
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(rated, std::vector<std::string>{"2"});
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), Days("4.9天"));
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
}

// A failing order keeps its row and is tried on each run up to the third failure; from then on
// column 3 says so and the order is passed by, while another order is still rated.
// A failed auto-rating keeps its row and is tried again after a backoff (1, 5, 15, 60 minutes,
// then hourly), however many times it fails, until the marketplace rates it or says its window
// has closed; a failure of the transport starts the backoff again. The balloon names an order's
// failure once, at the first, and when it is given up.
TEST_F(AutoRatingTest, FailedAutoRatingIsTriedAgainAfterItsBackoffUntilTheMarketplaceEndsIt) {
  enum class Answer { kNone, kRefused, kTransport, kClosed, kRated };
  struct Step {
    int minute;     // after the first run
    Answer answer;  // kNone: not tried at this run
    const char* balloon;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool rowGoes;
  };
  const char* kFailedOnce = "已自动评价 0 个订单，1 个失败";
  const Case cases[] = {
      {"refused for hours, then rated",
       {{0, Answer::kRefused, kFailedOnce},
        {0, Answer::kNone, nullptr},  // the next minute's run comes before the first wait is over
        {1, Answer::kRefused, nullptr},
        {5, Answer::kNone, nullptr},
        {6, Answer::kRefused, nullptr},
        {20, Answer::kNone, nullptr},
        {21, Answer::kRefused, nullptr},
        {80, Answer::kNone, nullptr},
        {81, Answer::kRefused, nullptr},
        {140, Answer::kNone, nullptr},
        {141, Answer::kRefused, nullptr},
        {200, Answer::kNone, nullptr},
        {201, Answer::kRated, "已自动评价 1 个订单"}},
       true},
      {"a transport failure starts the backoff again",
       {{0, Answer::kRefused, kFailedOnce},
        {1, Answer::kRefused, nullptr},
        {6, Answer::kTransport, nullptr},
        {7, Answer::kRefused, nullptr},
        {7, Answer::kNone, nullptr},
        {8, Answer::kRefused, nullptr},
        {12, Answer::kNone, nullptr},
        {13, Answer::kRated, "已自动评价 1 个订单"}},
       true},
      {"window closed: given up, and told",
       {{0, Answer::kRefused, kFailedOnce}, {1, Answer::kClosed, kFailedOnce}}, true},
  };
  shell.globals.AutoRateDays = 5;
  shell.globals.SellerNick = Local("星河小铺");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.main.超级列表框1.Clear();
    rated.clear();
    Fill({{"1", kLeft4_9}, {"2", kLeft12_0}});
    Answer answer = Answer::kNone;
    const Rater rater = [&](const Order& order, const std::string&, const std::string&) {
      rated.push_back(order.number);
      RatingEnd& end = shell.session.lastRating;
      end.kind = answer == Answer::kTransport ? RatingEnd::Kind::kTransport
                 : answer == Answer::kClosed  ? RatingEnd::Kind::kClosed
                                              : RatingEnd::Kind::kRefused;
      return answer == Answer::kRated ? 1 : 0;
    };
    size_t tries = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.minute);
      clock.Set(DateTime{2024, 3, 20, 12 + step.minute / 60, step.minute % 60, 0});
      answer = step.answer;
      const int balloonsBefore = shell.main.托盘图标1.BalloonCount();
      On时钟2Timer(shell, rater);
      if (step.answer != Answer::kNone) ++tries;
      EXPECT_EQ(rated.size(), tries);
      EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
      if (step.balloon) {
        EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloonsBefore + 1);
        EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(step.balloon));
        EXPECT_EQ(shell.main.托盘图标1.LastBalloon().title, shell.globals.SellerNick);
      } else {
        EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloonsBefore) << "a retry is not told again";
      }
      if (&step != &c.steps.back()) {
        ASSERT_EQ(Orders(), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), FormatDaysLeft(ReadDateTime(kLeft4_9), clock));
      }
    }
    EXPECT_EQ(Orders(), c.rowGoes ? std::vector<std::string>{"2"} : (std::vector<std::string>{"1", "2"}));
  }
}

// A rating that finds the login gone is no attempt of the order: the run ends there, its row and
// the rows after it stay untouched, the timer stays stopped and no summary covers the warning.
TEST_F(AutoRatingTest, RatingThatFindsTheLoginGoneEndsTheRunWithoutCounting) {
  shell.globals.AutoRateDays = 5;
  Fill({{"1", kLeft4_9}, {"2", kLeft4_9}, {"3", kLeft4_9}});
  int calls = 0;
  const Rater rater = [&](const Order& order, const std::string&, const std::string&) {
    rated.push_back(order.number);
    if (++calls == 2) shell.session.login.ReportLost();
    return calls == 1 ? 1 : 0;
  };
  On时钟2Timer(shell, rater);
  EXPECT_EQ(rated, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Orders(), (std::vector<std::string>{"2", "3"}));
  EXPECT_FALSE(shell.main.超级列表框1.At(0).autoRate) << "a lost login is no failure of the order";
  EXPECT_FALSE(shell.main.超级列表框1.At(1).autoRate);
  EXPECT_EQ(shell.main.超级列表框1.Text(1, 3), DaysLeftText(kStaleTenths)) << "the rows after it stay untouched";
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);

  // Back after the next login, the order's backoff starts from its beginning.
  shell.session.login.MarkRestored();
  calls = 10;
  On时钟2Timer(shell, rater);
  ASSERT_TRUE(shell.main.超级列表框1.At(0).autoRate);
  ASSERT_TRUE(shell.main.超级列表框1.At(1).autoRate);
  EXPECT_EQ(shell.main.超级列表框1.At(0).autoRate->refusals, 1);
  EXPECT_EQ(shell.main.超级列表框1.At(1).autoRate->refusals, 1);
}

TEST_F(AutoRatingTest, RowsWithoutDealTimeAreLeftAlone) {
  shell.globals.AutoRateDays = 20;
  Fill({{"1", ""}, {"2", ""}});
  On时钟2Timer(shell, Recorder());
  EXPECT_TRUE(rated.empty());
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), DaysLeftText(kStaleTenths));
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
}

TEST_F(AutoRatingTest, EmptyListRestartsTimerAtOnce) {
  const uint64_t before = shell.main.时钟2.Restarts();
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
  EXPECT_EQ(shell.main.时钟2.Restarts(), before + 2);  // stopped, then started again
}

// A day left alone: the timer fires every minute on lists no reading changes, with held buyers, a
// pool of three texts and orders whose days left cross the threshold at all hours. Every rating it
// posts is the one the plan taken at the start shows, at the same minute, with the same text; the
// held orders are shown and never posted.
TEST(AutoRatingDay, EveryRatingIsTheOneThePlanTakenAtTheStartShows) {
  const DateTime start{2024, 3, 20, 12, 0, 17};
  ManualClock clock(start);
  test::TempDir dir;
  Shell shell;
  shell.services.clock = &clock;
  shell.programDir = dir.path();
  shell.globals.SellerNick = Local("可靠小铺");
  shell.globals.GeneralGoodReview = Local("欢迎光临！");
  shell.globals.AutoRateDays = 5;
  shell.session.rules.heldBuyers = {Local("阿强"), Local("老周")};
  shell.session.rules.goodPool = {Local("谢谢{买家}！"), Local("订单{订单号}已好评"), Local("{买家}，欢迎再来（{订单号}）")};
  shell.session.rules.goodPoolPlace = 2;

  // Below 5.0 days shown from 10.05 days (868 320 s) after the deal: a deal time that crosses the
  // threshold `seconds` after the start.
  const auto crossesAfter = [&](int64_t seconds) {
    const DateTime d = AddSeconds(start, seconds - 868'320);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return std::string(text);
  };
  struct Row {
    const char* number;
    const char* buyer;
    int64_t crosses;  // seconds after the start; INT64_MIN: no deal time yet
    std::optional<AutoRateRetry> retry;
  };
  constexpr int64_t kUndated = INT64_MIN;
  const Row rows[] = {
      {"9001", "小明", -3600, std::nullopt},                                   // due at the first run
      {"9002", "阿强", -3600, std::nullopt},                                   // held, due all day
      {"9003", "小红", 90 * 60 + 30, std::nullopt},                            // two in one run
      {"9004", "小刚", 90 * 60 + 40, std::nullopt},
      {"9005", "老周", 5 * 3600, std::nullopt},                                // held, due from 17:00
      {"9006", "小丽", -600, AutoRateRetry{2, AddSeconds(start, -150), 15}},  // waits for its retry
      {"9007", "小芳", 86'400 - 10, std::nullopt},                             // the day's last run
      {"9008", "小军", 86'400 + 120, std::nullopt},                            // tomorrow
      {"9009", "小亮", kUndated, std::nullopt},
      {"9010", "小兰", 700 * 60, AutoRateRetry{1, AddSeconds(start, -7200), 5}},  // its wait long over
      {"9011", "小明", 1000 * 60 + 59, std::nullopt},
  };
  OrderList& list = shell.main.超级列表框1;
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
    const std::string dealTime = it->crosses == kUndated ? "" : crossesAfter(it->crosses);
    list.InsertTop(test::DatedOrder(it->number, Local(it->buyer), dealTime));
    if (it->retry) list.Change(0, [&](Order& o) { o.autoRate = it->retry; });
  }
  ArmFromNow(shell, shell.main.时钟2, shell.session.autoRateDue, kAutoRateIntervalMs);

  std::vector<PlanOrder> orders;
  for (int r = 0; r < list.RowCount(); ++r) orders.push_back(PlanOrderOf(list.At(r)));
  const std::vector<PlannedRating> plan =
      PlanRatings(orders, RatingRulesOf(shell), static_cast<int64_t>(shell.session.rules.goodPoolPlace), start,
                  86'400, shell.session.autoRateDue);

  // One line per rating: order, minute, text.
  const auto line = [](const std::string& order, const DateTime& when, const std::string& text) {
    char minute[32];
    std::snprintf(minute, sizeof minute, "%04d-%02d-%02d %02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute);
    return order + " " + minute + " " + LocalToUtf8(text);
  };
  std::vector<std::string> posted;
  const Rater acceptsEveryPost = [&](const Order& order, const std::string& text, const std::string& score) {
    EXPECT_EQ(score, "1");
    posted.push_back(line(order.number, clock.Now(), text));
    return 1;
  };
  const DateTime end = AddSeconds(start, 86'400);
  while (*shell.session.autoRateDue <= end) {
    clock.Set(*shell.session.autoRateDue);
    On时钟2Timer(shell, acceptsEveryPost);
    ASSERT_EQ(shell.main.时钟2.Interval(), kAutoRateIntervalMs);
  }

  std::vector<std::string> planned;
  std::set<std::string> held;
  for (const PlannedRating& step : plan) {
    if (step.action == PlanAction::kHold) {
      EXPECT_EQ(step.rule, Local("保留")) << step.orderNumber;
      held.insert(step.orderNumber);
      continue;
    }
    EXPECT_EQ(step.rule, Local("到期前 5 天")) << step.orderNumber;
    planned.push_back(line(step.orderNumber, step.when, step.text));
  }
  EXPECT_EQ(posted, planned);
  // And both are what the fixture was made for: the pool from place 2, two orders in one run, a
  // retry's wait, the day's last run.
  EXPECT_EQ(posted, (std::vector<std::string>{
                        "9001 2024-03-20 12:01 小明，欢迎再来（9001）",
                        "9006 2024-03-20 12:13 谢谢小丽！",
                        "9003 2024-03-20 13:31 订单9003已好评",
                        "9004 2024-03-20 13:31 小刚，欢迎再来（9004）",
                        "9010 2024-03-20 23:41 谢谢小兰！",
                        "9011 2024-03-21 04:41 订单9011已好评",
                        "9007 2024-03-21 12:00 小芳，欢迎再来（9007）",
                    }));
  EXPECT_EQ(held, (std::set<std::string>{"9002", "9005"}));
  EXPECT_EQ(test::Column(list, 0), (std::vector<std::string>{"9002", "9005", "9008", "9009"}));
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 0u);
  EXPECT_EQ(AccountFilesOf(shell).ReadGoodReviewPlace(), shell.session.rules.goodPoolPlace);
}

TEST(KeepAlive, WithoutRequesterTimerIsStillRearmed) {
  Shell shell;
  On时钟1Timer(shell);
  EXPECT_EQ(shell.main.时钟1.Interval(), 600'000);
}

}  // namespace
}  // namespace rovanta
