// Held buyers against the sandbox, through the real handlers: the auto-rater leaves their orders
// alone while it rates the others, the seller still rates them by hand, a held order about to
// close is told once, and one that leaves the lists unrated after its window closed is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "orders/refresh_orders.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "rating/recording_rater.h"
#include "history/rating_history.h"
#include "support/manual_clock.h"
#include "support/reliability_fixture.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::test {
namespace {

// The seed's order i was dealt (i - 1) days and (i - 1) hours ago, with buyer 买家<i - 1>.
std::string SeedOrder(int i) { return std::to_string(7100000000000000000LL + i); }
std::string SeedBuyer(int i) { return Utf8ToLocal("买家" + std::string(i <= 10 ? "0" : "") + std::to_string(i - 1)); }

class HeldBuyersTest : public MarketShellTest {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    WatchLogin(shell);
  }

  // The seller's file of held buyers, as a seller writes it (code page 936, CR LF, a blank line),
  // then the login that reads it and the lists.
  void LogInHolding(const std::vector<std::string>& buyers) {
    std::ofstream file(programDir.path() + "/" + sb->SellerNick() + "_保留买家.TXT", std::ios::binary);
    for (const std::string& b : buyers) file << b << "\r\n\r\n";
    file.close();
    ASSERT_NO_FATAL_FAILURE(LogInThroughHomePage());
    ASSERT_EQ(shell.session.rules.heldBuyers, std::set<std::string>(buyers.begin(), buyers.end()));
  }

  std::vector<std::string> Rated() const {
    std::vector<std::string> out = sb->RatedOrders();
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Posted() const {
    std::vector<std::string> out;
    for (const auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) {
      if (r.method == "POST") out.push_back(r.query);
    }
    return out;
  }

  // Selects the row of `order` in 超级列表框1 alone.
  void SelectOrder(const std::string& order) {
    OrderList& list = shell.main.超级列表框1;
    const int row = list.RowOfOrder(order, 0);
    ASSERT_GE(row, 0) << order;
    list.SelectOnly(row);
  }
};

TEST_F(HeldBuyersTest, AutoRaterPostsTheOthersDueOrdersButNoneOfAHeldBuyersWhichTheSellerStillRates) {
  // Orders 11 to 14 have less than 5 days left; 12 and 14 are held.
  ASSERT_NO_FATAL_FAILURE(LogInHolding({SeedBuyer(12), SeedBuyer(14)}));
  shell.globals.AutoRateDays = 5;
  sb->ClearLog();
  On时钟2Timer(shell);
  EXPECT_EQ(Rated(), (std::vector<std::string>{SeedOrder(11), SeedOrder(13)}));
  for (const std::string& q : Posted()) {
    EXPECT_TRUE(q == "tradeID=" + SeedOrder(11) || q == "tradeID=" + SeedOrder(13)) << q;
  }
  const OrderList& list = shell.main.超级列表框1;
  EXPECT_TRUE(list.ContainsOrder(SeedOrder(12)));
  EXPECT_TRUE(list.ContainsOrder(SeedOrder(14)));

  // The next run posts nothing for them either.
  sb->ClearLog();
  On时钟2Timer(shell);
  EXPECT_TRUE(Posted().empty());

  // By hand they are rated as any other: a double-click, then the batch command.
  ASSERT_NO_FATAL_FAILURE(SelectOrder(SeedOrder(12)));
  On超级列表框1DoubleClicked(shell);
  EXPECT_EQ(Status(), Local(txt::kRated));
  ASSERT_NO_FATAL_FAILURE(SelectOrder(SeedOrder(14)));
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"tradeID=" + SeedOrder(12), "tradeID=" + SeedOrder(14)}));
  EXPECT_EQ(Rated(),
            (std::vector<std::string>{SeedOrder(11), SeedOrder(12), SeedOrder(13), SeedOrder(14)}));
  EXPECT_FALSE(list.ContainsOrder(SeedOrder(12)));
  EXPECT_FALSE(list.ContainsOrder(SeedOrder(14)));
}

// Order 14 has 35 hours of its window left at the login, order 13 has 60; both are held.
TEST_F(HeldBuyersTest, AHeldOrderInItsLastDayIsToldOnceInABalloon) {
  ASSERT_NO_FATAL_FAILURE(LogInHolding({SeedBuyer(13), SeedBuyer(14)}));
  shell.globals.AutoRateDays = 0;  // nothing else is rated, nothing else is told
  const DateTime start = clock.Now();
  ManualClock manual(start);
  shell.services.clock = &manual;
  auto told = [this](int order, int hours) {
    return Local(txt::kHeldDueBuyer) + SeedBuyer(order) + Local(txt::kHeldDueOrder) + SeedOrder(order) +
           Local(txt::kHeldDueIn) + std::to_string(hours) + Local(txt::kHeldDueHours);
  };
  struct Run {
    int minutes;                        // after the login
    std::optional<std::string> balloon;  // the one balloon of the run, if any
  };
  const Run runs[] = {
      {0, std::nullopt},                  // 35 h and 60 h left
      {11 * 60 + 30, told(14, 23)},       // 23.5 h: whole hours rounded down
      {11 * 60 + 31, std::nullopt},       // told already
      {24 * 60, std::nullopt},            // 11 h left: still told only once
      {34 * 60 + 30, std::nullopt},       // its last half hour: still once
      {35 * 60 + 30, std::nullopt},       // 14's window has closed; 13 has 24.5 h left
      {59 * 60 + 30, told(13, 0)},        // its last half hour
      {60 * 60 + 30, std::nullopt},
  };
  EXPECT_EQ(told(14, 23), Utf8ToLocal("保留买家 买家13 的订单 7100000000000000014 将在 23 小时后到期，请手动评价。"));
  for (const Run& run : runs) {
    SCOPED_TRACE(run.minutes);
    manual.Set(MinutesLater(start, run.minutes));
    const int balloons = shell.main.托盘图标1.BalloonCount();
    On时钟2Timer(shell);
    if (run.balloon) {
      ASSERT_EQ(shell.main.托盘图标1.BalloonCount(), balloons + 1);
      EXPECT_EQ(shell.main.托盘图标1.LastBalloon().text, *run.balloon);
      EXPECT_EQ(shell.main.托盘图标1.LastBalloon().title, shell.globals.SellerNick);
    } else {
      EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), balloons);
    }
  }
  EXPECT_TRUE(Posted().empty());

  // What the runs remember is only about listed orders: order 13 rated by hand is forgotten.
  ASSERT_NO_FATAL_FAILURE(SelectOrder(SeedOrder(13)));
  On超级列表框1DoubleClicked(shell);
  On时钟2Timer(shell);
  EXPECT_EQ(shell.session.heldDueTold, std::unordered_set<std::string>{SeedOrder(14)});
}

// A row leaves 超级列表框1 when two readings in a row miss its order. Only a held buyer's order
// whose window has closed is reported then, once, with its buyer.
TEST_F(HeldBuyersTest, AHeldOrderLeavingUnratedAfterItsWindowClosedIsReported) {
  struct Case {
    const char* why;
    int order;
    int minutes;  // after the login, when it leaves
    bool reported;
  };
  const Case cases[] = {
      {"held, window closed", 14, 36 * 60, true},
      {"held, window still open (refunded, say)", 13, 36 * 60, false},
      {"not held, window closed", 11, 5 * 24 * 60, false},
  };
  ASSERT_NO_FATAL_FAILURE(LogInHolding({SeedBuyer(13), SeedBuyer(14)}));
  std::vector<std::pair<std::string, std::string>> reported;
  shell.session.heldOrderClosed = [&reported](const std::string& number, const std::string& buyer) {
    reported.emplace_back(number, buyer);
  };
  const DateTime start = clock.Now();
  ManualClock manual(start);
  shell.services.clock = &manual;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reported.clear();
    manual.Set(MinutesLater(start, c.minutes));
    ASSERT_EQ(sb->Command("hide-order " + SeedOrder(c.order)), "ok");
    RefreshSoldOrders(shell);
    ASSERT_TRUE(shell.main.超级列表框1.ContainsOrder(SeedOrder(c.order))) << "one reading missed it";
    EXPECT_TRUE(reported.empty());
    RefreshSoldOrders(shell);
    ASSERT_FALSE(shell.main.超级列表框1.ContainsOrder(SeedOrder(c.order)));
    using Reports = std::vector<std::pair<std::string, std::string>>;
    const Reports expected = c.reported ? Reports{{SeedOrder(c.order), SeedBuyer(c.order)}} : Reports{};
    EXPECT_EQ(reported, expected);
  }
}

// The application's hook: such an order gets its history row, 未评价 by the rule 保留, nothing sent.
TEST_F(HeldBuyersTest, TheHistoryRecordsAHeldOrderThatClosedUnrated) {
  ASSERT_NO_FATAL_FAILURE(LogInHolding({SeedBuyer(14)}));
  RatingHistory history;
  RecordHeldOrdersClosed(shell, history, [this] { return programDir.path(); });
  const DateTime start = clock.Now();
  ManualClock manual(start);
  shell.services.clock = &manual;
  manual.Set(MinutesLater(start, 36 * 60));
  ASSERT_EQ(sb->Command("hide-order " + SeedOrder(14)), "ok");
  RefreshSoldOrders(shell);
  RefreshSoldOrders(shell);
  ASSERT_FALSE(shell.main.超级列表框1.ContainsOrder(SeedOrder(14)));
  const std::vector<RatingRecord> rows = history.Page(HistoryFilter{}, 0, 10);
  ASSERT_EQ(rows.size(), 1u) << LocalToUtf8(history.Problem());
  EXPECT_EQ(rows[0].orderNumber, SeedOrder(14));
  EXPECT_EQ(rows[0].buyerName, SeedBuyer(14));
  EXPECT_EQ(rows[0].result, RatingResult::kNotRated);
  EXPECT_EQ(rows[0].rule, Local(txt::kRuleHeld));
  EXPECT_TRUE(rows[0].sentText.empty());
  EXPECT_TRUE(sb->RatedOrders().empty()) << "nothing was posted for it";
  shell.session.heldOrderClosed = nullptr;
}

}  // namespace
}  // namespace rovanta::test
