#include "rating/rating_timers.h"

#include <gtest/gtest.h>

#include "support/list_columns.h"
#include "support/manual_clock.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// Deal times against a fixed "now" of 2024-03-20 12:00:00; the 15-day window leaves
// 15 - (now - deal) days.
constexpr DateTime kNow{2024, 3, 20, 12, 0, 0};
constexpr const char* kLeft4_9 = "2024-03-10 09:36:00";   // 10.1 days ago
constexpr const char* kLeft5_0 = "2024-03-10 12:00:00";   // 10 days ago
constexpr const char* kLeft4_96 = "2024-03-10 11:02:24";  // 4.96 days left, shown as 5.0
constexpr const char* kLeftMinus0_1 = "2024-03-05 09:36:00";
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
  // Rows top to bottom as given: {order number, deal time}.
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      shell.main.超级列表框1.InsertTop({it->first, "buyer", it->second, "old"});
  }
  Rater Recorder() {
    return [this](const std::string& n, const std::string& text, const std::string& score) {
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

TEST_F(AutoRatingTest, BelowThresholdIsRatedAndAtThresholdRefreshed) {
  shell.globals.AutoRateDays = 5;
  Fill({{"1", kLeft4_9}, {"2", kLeft5_0}, {"3", kLeft4_96}});
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(rated, std::vector<std::string>{"1"});
  EXPECT_EQ(Orders(), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), Days("5.0天"));
  EXPECT_EQ(shell.main.超级列表框1.Text(1, 3), Days("5.0天"));
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
}

TEST_F(AutoRatingTest, ThresholdZeroRatesOnlyNegativeDaysLeft) {
  shell.globals.AutoRateDays = 0;
  Fill({{"1", kLeft0_0}, {"2", kLeftMinus0_1}, {"3", kLeft0_5}});
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(rated, std::vector<std::string>{"2"});
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), Days("0.0天"));
  EXPECT_EQ(shell.main.超级列表框1.Text(1, 3), Days("0.5天"));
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

// A failing order keeps its row and is tried on each run up to the third failure; from then on
// column 3 says so and the order is passed by, while another order is still rated.
TEST_F(AutoRatingTest, FailedAutoRatingKeepsItsRowForThreeAttemptsThenShowsTheFailure) {
  shell.globals.AutoRateDays = 5;
  shell.globals.SellerNick = Local("星河小铺");
  result = 0;
  Fill({{"1", kLeft4_9}, {"2", kLeft12_0}});
  struct Run {
    const char* what;
    size_t attempts;  // ratings of order 1 so far
    const char* column3;
    const char* balloon;
  };
  const Run runs[] = {
      {"first failure", 1, "4.9天", "已自动评价 0 个订单，1 个失败"},
      {"second failure", 2, "4.9天", "已自动评价 0 个订单，1 个失败"},
      {"third failure", 3, "评价失败", "已自动评价 0 个订单，1 个失败"},
      {"passed by", 3, "评价失败", nullptr},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    const int balloonsBefore = shell.main.托盘图标1.BalloonCount();
    On时钟2Timer(shell, Recorder());
    EXPECT_EQ(rated.size(), run.attempts);
    EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), Days(run.column3));
    EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
    if (run.balloon) {
      EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloonsBefore + 1);
      EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local(run.balloon));
      EXPECT_EQ(shell.main.托盘图标1.LastBalloon().title, shell.globals.SellerNick);
    } else {
      EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloonsBefore) << "a run that did nothing says nothing";
    }
  }
  // Another order due now is still rated; the summary counts it alone.
  result = 1;
  shell.main.超级列表框1.InsertTop({"3", "buyer", kLeft4_9, "old"});
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(rated.back(), "3");
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, Local("已自动评价 1 个订单"));
}

// A rating that finds the login gone is no attempt of the order: the run ends there, its row and
// the rows after it stay untouched, the timer stays stopped and no summary covers the warning.
TEST_F(AutoRatingTest, RatingThatFindsTheLoginGoneEndsTheRunWithoutCounting) {
  shell.globals.AutoRateDays = 5;
  Fill({{"1", kLeft4_9}, {"2", kLeft4_9}, {"3", kLeft4_9}});
  int calls = 0;
  const Rater rater = [&](const std::string& n, const std::string&, const std::string&) {
    rated.push_back(n);
    if (++calls == 2) shell.session.login.ReportLost();
    return calls == 1 ? 1 : 0;
  };
  On时钟2Timer(shell, rater);
  EXPECT_EQ(rated, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Orders(), (std::vector<std::string>{"2", "3"}));
  EXPECT_TRUE(shell.session.autoRateFailures.empty());
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);

  // Back after the next login, the order gets its full three attempts.
  shell.session.login.MarkRestored();
  calls = 10;
  On时钟2Timer(shell, rater);
  EXPECT_EQ(shell.session.autoRateFailures.at("2"), 1);
  EXPECT_EQ(shell.session.autoRateFailures.at("3"), 1);
}

TEST_F(AutoRatingTest, RowsWithoutDealTimeAreLeftAlone) {
  shell.globals.AutoRateDays = 20;
  Fill({{"1", ""}, {"2", ""}});
  On时钟2Timer(shell, Recorder());
  EXPECT_TRUE(rated.empty());
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 3), "old");
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
}

TEST_F(AutoRatingTest, EmptyListRestartsTimerAtOnce) {
  const uint64_t before = shell.main.时钟2.Restarts();
  On时钟2Timer(shell, Recorder());
  EXPECT_EQ(shell.main.时钟2.Interval(), 60'000);
  EXPECT_EQ(shell.main.时钟2.Restarts(), before + 2);  // stopped, then started again
}

TEST(KeepAlive, WithoutRequesterTimerIsStillRearmed) {
  Shell shell;
  On时钟1Timer(shell);
  EXPECT_EQ(shell.main.时钟1.Interval(), 600'000);
}

TEST(LeadingDecimal, ReadsTheNumberAtTheFrontOfADaysText) {
  struct Case {
    std::string text;
    double value;
  };
  for (const Case& c : std::vector<Case>{{Local("12.5天"), 12.5},
                                         {Local("-0.3天"), -0.3},
                                         {Local("0.0天"), 0.0},
                                         {"7", 7},
                                         {"", 0},
                                         {Local("天"), 0},
                                         {"3.", 3}}) {
    EXPECT_DOUBLE_EQ(LeadingDecimal(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace rovanta
