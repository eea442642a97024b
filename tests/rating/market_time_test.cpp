// Days left on the marketplace's clock: deal times are written in the marketplace's zone, so the
// zone this machine is set to must not move them, and a machine clock that is off gives way to
// the marketplace's own reading of the time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "orders/sold_orders.h"
#include "platform/diagnostic_log.h"
#include "rating/rating_timers.h"
#include "support/listed_orders.h"
#include "support/reliability_fixture.h"
#include "text/market_clock.h"
#include "text/system_texts.h"
#include "test_paths.h"

namespace rovanta::test {
namespace {

// Runs with the TZ variable set to `zone`, then puts it back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> old_;
};

// The marketplace's wall clock text (UTC+8) `secondsAgo` before now, as its detail page writes it.
std::string MarketText(long long secondsAgo) {
  const std::time_t t = std::time(nullptr) + 8 * 3600 - secondsAgo;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

constexpr long long kDay = 86400;

// The auto-rater with `AutoRateDays` 1 on a machine set to another zone than the marketplace's:
// an order with 0.7 days left is rated, one with 1.2 days left is not (a zone east of the
// marketplace's would post it hours early), and the list shows the marketplace's days left.
TEST(MarketZone, TheMachinesZoneMovesNoDeadline) {
  for (const char* zone : {"UTC0", "EST5", "XYZ-14"}) {
    SCOPED_TRACE(zone);
    const ZoneScope scope(zone);
    Shell shell;
    SystemClock computer;  // as the application has them
    MarketClock market;
    shell.services.clock = &computer;
    shell.services.marketClock = &market;
    shell.globals.AutoRateDays = 1;
    OrderList& list = shell.main.超级列表框1;
    list.InsertTop(test::DatedOrder("1002", "b", MarketText(static_cast<long long>(13.8 * kDay))));
    list.InsertTop(test::DatedOrder("1001", "a", MarketText(static_cast<long long>(14.3 * kDay))));
    std::vector<std::string> rated;
    On时钟2Timer(shell, [&rated](const Order& order, const std::string&, const std::string&) {
      rated.push_back(order.number);
      return 1;
    });
    EXPECT_EQ(rated, std::vector<std::string>{"1001"});
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Text(0, 3), Local("1.2天"));
  }
}

// The marketplace's clock is three hours ahead of this machine's (the Date header of its
// replies says so): the days left are counted on the marketplace's clock, and the seller is
// told once.
class MarketClockAheadTest : public MarketShellTest {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    // The sandbox writes its times in this machine's zone; the setting names that zone.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    market.emplace(static_cast<int32_t>(local.tm_gmtoff / 60));
    shell.services.marketClock = &*market;
    log.emplace(logDir.path() + "/diagnostic.log");
    ASSERT_TRUE(log->IsOpen());
    shell.services.log = &*log;
    subscription = shell.main.状态条1.Subscribe([this] { statusTexts.push_back(shell.main.状态条1.Text(1)); });
  }

  std::string DaysLeftOf(const std::string& order) const {
    const OrderList& list = shell.main.超级列表框1;
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.Text(r, 0) == order) return list.Text(r, 3);
    return "not listed";
  }

  int Told() const {
    int n = 0;
    for (const std::string& t : statusTexts) n += t == Local("本机时钟与市场相差 180 分钟，已按市场时间计算。") ? 1 : 0;
    return n;
  }

  // The log's "clock" lines.
  std::vector<std::string> ClockLines() const {
    std::ifstream in(logDir.path() + "/diagnostic.log");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.find(" clock ") != std::string::npos) out.push_back(line.substr(line.find(" clock ") + 1));
    return out;
  }

  TempDir logDir;
  std::optional<DiagnosticLog> log;
  std::optional<MarketClock> market;
  std::vector<std::string> statusTexts;
  Subscription subscription;
};

TEST_F(MarketClockAheadTest, DaysLeftFollowTheMarketsClockAndTheSellerIsToldOnce) {
  const std::time_t ahead = std::time(nullptr) + 3 * 3600;
  std::tm tm{};
  localtime_r(&ahead, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  ASSERT_EQ(sb->Command(std::string("clock ") + text).substr(0, 2), "ok");

  QuerySoldOrders(shell, 1);
  ASSERT_EQ(Status(), Local(txt::kReadingDone));
  // Deals 0 and 13 days 13 hours before the sandbox started, three hours more on its clock.
  EXPECT_EQ(DaysLeftOf("7100000000000000001"), Local("14.9天"));
  EXPECT_EQ(DaysLeftOf("7100000000000000014"), Local("1.3天"));
  EXPECT_EQ(Told(), 1);

  QuerySoldOrders(shell, 1);
  EXPECT_EQ(Told(), 1) << "once a run";
  const std::vector<std::string> lines = ClockLines();
  ASSERT_EQ(lines.size(), 1u) << "a correction that moves by a second is no change";
  const long long logged = std::stoll(lines[0].substr(lines[0].find('=') + 1));
  EXPECT_NEAR(logged, 3 * 3600, 5) << lines[0];
}

}  // namespace
}  // namespace rovanta::test
