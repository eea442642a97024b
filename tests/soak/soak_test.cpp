// Days of unattended running in minutes: the whole engine against the sandbox playing a scripted
// stretch of marketplace time (support/soak_engine.h drives both on one simulated clock). At the
// end the run checks, from the sandbox's records and the rating history, that nothing was lost or
// done twice, and that memory, descriptors and files did not grow.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "history/rating_history.h"
#include "orders/refresh_orders.h"
#include "rating/rating_timers.h"
#include "shell/shell.h"
#include "support/soak_descriptors.h"
#include "support/soak_engine.h"
#include "support/soak_measures.h"
#include "support/soak_timers.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/deal_time.h"
#include "text/readings.h"

namespace rovanta::test {
namespace {

namespace fs = std::filesystem;

// Under AddressSanitizer freed memory waits in a quarantine of its own, so the heap grows by
// design there; its memory figures are reported, not checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif

constexpr long long kStepSeconds = 60;  // the shortest timer interval (时钟2)
constexpr long long kDay = 86400;
// Rating posts one order may take in a run: the tool's attempts and retries, with room for a
// refused rating or two, but never one per timer tick.
constexpr int kMaxPostsPerOrder = 12;
// A failed order waits 1, 5, 15 and 60 minutes between its tries: at most four posts in an hour.
constexpr int kMaxPostsPerOrderInAnHour = 4;
// The longest the auto-rater may stay quiet while the login holds: a refresh and a reading that
// fails a few times in a row, not hours.
constexpr long long kMaxAutoRaterGapSeconds = 30 * 60;

struct ScenarioFiles {
  const char* name;
  const char* seed;      // under tests/data/soak
  const char* scenario;
  long long seconds;     // simulated time to run
  long long baseline;    // when memory, descriptors and the database are first measured: after
                         // the first lost login, so the connections of every host are open
};

// The sockets the two requesters may keep: libcurl's connection cache holds five per handle.
constexpr int kMaxCachedConnections = 2 * 5;

class Soak : public testing::Test {
 protected:
  void SetUp() override {
    // One time zone without summer time for both processes, so local texts map to one instant.
    setenv("TZ", "UTC0", 1);
    tzset();
  }

  void Run(const ScenarioFiles& files);

 private:
  SoakEngine::Hooks Watchers();
  void WatchRows(long long now);
  void CheckInvariants();
  void CheckGrowth();
  void Report(const ScenarioFiles& files);
  void CountPosts();
  std::set<std::string> DueAndNotWaiting() const;
  void AfterAutoRun(const std::set<std::string>& due);

  SoakEngine engine;
  Shell& shell = engine.shell;
  // Orders that left the marketplace and may still have a row: when they left, how long their
  // row stood while the login held, and how long it may stand.
  struct Leaving {
    long long leftAt = 0, stoodSeconds = 0, allowance = 0;
    std::string why;
  };
  std::map<std::string, Leaving> leaving;
  std::vector<std::string> rowFailures;
  long long longestStand = 0;
  int lostLogins = 0;
  Measure baseline, last;
  Descriptors maxFds;  // the most of each kind open after the baseline, every ten minutes
  int windowsClosed = 0;  // rating windows that closed during the run
  std::map<std::string, int> postsPerOrder;  // rating posts the marketplace received, per order
  int mostPostsInAnHour = 0;                 // of one order, in one simulated hour
  // Simulated seconds the login held since the auto-rater last ran, and the longest such gap.
  long long heldSinceAutoRun = 0, longestAutoGap = 0;
  // The orders the auto-rater's run handed to the rater, and the due orders a run passed by.
  std::set<std::string> dueThisRun, triedThisRun;
  int passedBy = 0;
  std::string firstPassedBy;
  // The most entries the engine kept per order beyond the orders listed, after any auto-rater run.
  size_t perOrderExcess = 0;
  QJsonObject finalState;
  std::vector<RatingRecord> rows;
};

SoakEngine::Hooks Soak::Watchers() {
  SoakEngine::Hooks hooks;
  hooks.orderLeft = [this](const std::string& order, const std::string& why, long long now) {
    Leaving& entry = leaving[order];
    entry.leftAt = now;
    entry.why = why;
    // Two refresh intervals (a row goes when two readings in a row miss its order), and the
    // step in which it fell.
    entry.allowance = 2 * (RefreshIntervalMs(shell) / 1000) + kStepSeconds;
  };
  // A reading that missed changes no list by design: every leaving row may stand one more interval.
  hooks.readingMissed = [this] {
    for (auto& [order, entry] : leaving) entry.allowance += RefreshIntervalMs(shell) / 1000;
  };
  hooks.autoRunStarts = [this] {
    dueThisRun = DueAndNotWaiting();
    triedThisRun.clear();
  };
  hooks.autoRated = [this](const std::string& order) { triedThisRun.insert(order); };
  hooks.autoRunEnded = [this] { AfterAutoRun(dueThisRun); };
  return hooks;
}

void Soak::WatchRows(long long now) {
  const bool held = !shell.session.login.IsLost() && !engine.WaitsForSeller();
  for (auto it = leaving.begin(); it != leaving.end();) {
    const std::string& order = it->first;
    Leaving& entry = it->second;
    const bool listed = shell.main.超级列表框1.ContainsOrder(order) || shell.main.超级列表框2.ContainsOrder(order);
    if (!listed) {
      it = leaving.erase(it);
      continue;
    }
    if (held && now > entry.leftAt) entry.stoodSeconds += kStepSeconds;
    longestStand = std::max(longestStand, entry.stoodSeconds);
    if (entry.stoodSeconds > entry.allowance) {
      rowFailures.push_back(order + " (" + entry.why + " at " + LocalText(entry.leftAt) + ") still listed at " +
                            LocalText(now));
      it = leaving.erase(it);
      continue;
    }
    ++it;
  }
}

// The dated orders of the first list with fewer days left than the threshold whose retry, if any,
// is due: what a run of the auto-rater must try.
std::set<std::string> Soak::DueAndNotWaiting() const {
  std::set<std::string> due;
  const OrderList& list = shell.main.超级列表框1;
  const DateTime now = MarketClockOf(shell).Now();
  for (int r = 0; r < list.RowCount(); ++r) {
    const Order& order = list.At(r);
    if (!order.dealTime) continue;
    if (DaysLeftTenths(order.dealTime->when, now) >= int64_t{shell.globals.AutoRateDays} * 10) continue;
    const std::optional<AutoRateRetry>& retry = order.autoRate;
    if (retry && DaysBetween(now, retry->lastTry) * 24 * 60 < retry->waitMinutes) continue;
    due.insert(order.number);
  }
  return due;
}

// After each run of the auto-rater: a run the login survived tried every due order still listed,
// and what the session keeps per order stays within the orders listed (a failed auto-rating's
// retry is kept in its row, and goes with it).
void Soak::AfterAutoRun(const std::set<std::string>& due) {
  heldSinceAutoRun = 0;
  if (!shell.session.login.IsLost()) {
    for (const std::string& order : due) {
      if (triedThisRun.count(order) || !shell.main.超级列表框1.ContainsOrder(order)) continue;
      if (passedBy++ == 0) firstPassedBy = order + " at " + LocalText(engine.nowMs / 1000);
    }
  }
  const auto excess = [](size_t kept, int listed) {
    return kept > static_cast<size_t>(listed) ? kept - static_cast<size_t>(listed) : 0;
  };
  const Session& session = shell.session;
  const int rows1 = shell.main.超级列表框1.RowCount(), rows2 = shell.main.超级列表框2.RowCount();
  perOrderExcess = std::max({perOrderExcess, excess(session.missedOnce1.size(), rows1), excess(session.missedOnce2.size(), rows2),
                             excess(session.heldDueTold.size(), rows1)});
}

// The rating posts of the sandbox's request log, per order, before the log is cleared.
void Soak::CountPosts() {
  std::map<std::string, int> thisHour;
  for (const auto& r : engine.sb->RequestsTo("rate", "/remarkBuyer.jhtml")) {
    if (r.method != "POST") continue;
    const size_t at = r.query.find("tradeID=");
    const std::string order = at == std::string::npos ? r.query : r.query.substr(at + 8, r.query.find('&', at) - at - 8);
    ++postsPerOrder[order];
    mostPostsInAnHour = std::max(mostPostsInAnHour, ++thisHour[order]);
  }
}

void Soak::CheckInvariants() {
  finalState = engine.sb->State();
  engine.history.ForEach({}, [this](const RatingRecord& r) {
    rows.push_back(r);
    return true;
  });
  const long long end = engine.nowMs / 1000;
  const long long start = engine.start;
  std::map<std::string, long long> ratedAt;  // order: when the sandbox received its rating
  std::map<std::string, int> received;
  for (const auto& r : finalState["ratings"].toArray()) {
    const QJsonObject rating = r.toObject();
    const std::string order = rating["order"].toString().toStdString();
    ++received[order];
    ratedAt.emplace(order, static_cast<long long>(rating["epoch"].toDouble()));
  }
  std::map<std::string, int> succeeded;
  std::set<std::string> failedWithReason, inHistory;
  for (const auto& r : rows) {
    inHistory.insert(r.orderNumber);
    if (r.result == RatingResult::kSucceeded) ++succeeded[r.orderNumber];
    if (r.result == RatingResult::kFailed && !r.reason.empty()) failedWithReason.insert(r.orderNumber);
  }

  // Every order whose window closed in the run was rated before the close, by the tool or by the
  // seller elsewhere, or its failure is in the history with a reason.
  const long long window = 15 * kDay;
  int closed = 0;
  for (const auto& o : finalState["orders"].toArray()) {
    const QJsonObject order = o.toObject();
    const std::string number = order["order"].toString().toStdString();
    const long long close = static_cast<long long>(order["dealEpoch"].toDouble()) + window;
    if (close <= start || close > end) continue;
    ++closed;
    const bool inTime = ratedAt.count(number) && ratedAt[number] < close;
    const bool elsewhere = order["ratedElsewhere"].toBool() && order["leftAt"].toDouble() < close;
    EXPECT_TRUE(inTime || elsewhere || failedWithReason.count(number))
        << number << " closed at " << LocalText(close) << " unrated and without a recorded failure";
  }
  windowsClosed = closed;
  // No order rated twice, nothing posted without the login.
  for (const auto& [order, n] : received) EXPECT_EQ(n, 1) << order;
  for (const auto& [order, n] : succeeded) EXPECT_EQ(n, 1) << order << " has " << n << " rows marked 成功";
  // Each rating received has exactly one 成功 row, and no outcome is left open.
  for (const auto& [order, n] : received) EXPECT_EQ(succeeded[order], 1) << order << " received but not 成功 once";
  for (const auto& r : rows)
    EXPECT_NE(r.result, RatingResult::kUnknown) << r.orderNumber << " still 未知 at the end";
  // Every rating was posted when its order was due: fewer than the threshold's days left.
  const long long dueBefore = static_cast<long long>(shell.globals.AutoRateDays * kDay);
  std::map<std::string, long long> closes;
  for (const auto& o : finalState["orders"].toArray()) {
    const QJsonObject order = o.toObject();
    closes[order["order"].toString().toStdString()] = static_cast<long long>(order["dealEpoch"].toDouble()) + window;
  }
  for (const auto& [order, at] : ratedAt) {
    ASSERT_TRUE(closes.count(order)) << order << " rated but not an order of the marketplace";
    EXPECT_GE(at, closes[order] - dueBefore)
        << order << " rated at " << LocalText(at) << ", before it was due (window closes " << LocalText(closes[order]) << ")";
  }
  // A bounded number of posts per order: the tool's own retries, never a storm.
  for (const auto& [order, n] : postsPerOrder) EXPECT_LE(n, kMaxPostsPerOrder) << order << " posted " << n << " times";
  EXPECT_LE(mostPostsInAnHour, kMaxPostsPerOrderInAnHour) << "an order's retries came too fast";
  // While the login held, the auto-rater never went quiet for long.
  EXPECT_LE(longestAutoGap, kMaxAutoRaterGapSeconds) << "the auto-rater did not run for " << longestAutoGap << " s";
  // Every run of the auto-rater tried every order that was due and not waiting for its retry.
  EXPECT_EQ(passedBy, 0) << "due orders passed by in a run of the auto-rater, first " << firstPassedBy;
  // Memory per order: nothing kept for orders no longer listed.
  EXPECT_EQ(perOrderExcess, 0u) << "entries kept for orders no longer listed";
  // Every fault the scenario schedules met the tool at least as often as it was scheduled.
  const QJsonObject met = finalState["faultsMet"].toObject();
  for (const auto& [fault, n] : engine.faultsScheduled)
    EXPECT_GE(met[QString::fromStdString(fault)].toInt(), n) << fault << " scheduled " << n << " times but not met";
  EXPECT_EQ(finalState["repeatPosts"].toInt(), 0) << "rating posts for orders already rated";
  EXPECT_EQ(finalState["postsWithoutLogin"].toInt(), 0) << "rating posts while the login was gone";
  // A lost login meets at most one rating of the tool (the one that finds it lost): the auto-rater
  // does not go on asking for forms until the seller is back.
  EXPECT_LE(finalState["formsWithoutLogin"].toInt(), engine.scenarioLogouts + lostLogins) << "rating forms asked for without a login";
  // The history and the marketplace agree.
  for (const auto& [order, n] : received) EXPECT_TRUE(inHistory.count(order)) << order << " rated but not in the history";
  for (const auto& [order, n] : succeeded) EXPECT_TRUE(received.count(order)) << order << " 成功 but never received";
  // No row outlived its order by more than a refresh interval.
  for (const auto& f : rowFailures) ADD_FAILURE() << f;
}

void Soak::CheckGrowth() {
  // Memory of the engine's process within 5 % of its value after the first stretch: the part of
  // its PSS that the run can grow (the total is reported beside it).
  if (!kSanitizedHeap) {
    // Without the figures (-1 each) the comparison below would hold whatever the run did.
    EXPECT_GT(baseline.anonKb, 0) << "no memory figures in /proc/self/smaps_rollup";
    EXPECT_LE(last.anonKb, baseline.anonKb + baseline.anonKb / 20)
        << "memory grew (PSS " << baseline.pssKb << " -> " << last.pssKb << " kB)";
  }
  // Descriptors: files and pipes flat; sockets no more than the connection caches hold.
  EXPECT_LE(maxFds.others, baseline.fds.others) << "file descriptors grew";
  EXPECT_LE(maxFds.sockets, kMaxCachedConnections) << "sockets beyond the connection caches";
  // The database grows by its rows (a row is a few hundred bytes; SQLite adds pages of 4 KiB),
  // its write-ahead log stays under SQLite's checkpoint size.
  const long long rowsAdded = static_cast<long long>(last.rows - baseline.rows);
  EXPECT_LE(last.dbBytes, baseline.dbBytes + rowsAdded * 1024 + 8192) << "database grew beyond its rows";
  EXPECT_LE(last.walBytes, 4200LL * 1024) << "write-ahead log beyond its checkpoint size";
  // No temporary file left beside the account's files.
  for (const auto& e : fs::recursive_directory_iterator(engine.programDir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.back() != '~') << "left behind: " << e.path();
  }
}

void Soak::Report(const ScenarioFiles& files) {
  std::map<std::string, int> reasons;
  int ok = 0, failed = 0;
  for (const auto& r : rows) {
    if (r.result == RatingResult::kSucceeded) ++ok;
    if (r.result == RatingResult::kFailed) ++reasons[r.reason], ++failed;
  }
  const long long start = engine.start;
  std::ostringstream out;
  out << "scenario " << files.name << ": " << LocalText(start) << " to " << LocalText(engine.nowMs / 1000) << "\n"
      << "orders " << finalState["orders"].toArray().size() << ", ratings received by the marketplace "
      << finalState["ratings"].toArray().size() << ", history rows " << rows.size() << " (成功 " << ok << ", 失败 "
      << failed << "), rating windows closed " << windowsClosed << "\n"
      << "logins " << engine.logins << " (scenario logouts " << engine.scenarioLogouts << ", lost logins noticed " << lostLogins
      << "), refresh readings missed for a fault " << engine.missedReadings << ", longest row after its order left "
      << longestStand << " s\n"
      << "timers fired:";
  for (const auto& t : engine.timers.All()) out << " " << t.name << " " << t.fired;
  out << "\nfaults met:";
  const QJsonObject met = finalState["faultsMet"].toObject();
  for (auto it = met.begin(); it != met.end(); ++it) out << " " << it.key().toStdString() << "=" << it.value().toInt();
  out << "\nPSS " << baseline.pssKb << " kB (anonymous " << baseline.anonKb << ") at " << LocalText(start + files.baseline)
      << ", " << last.pssKb << " kB (anonymous " << last.anonKb << ") at the end; descriptors (sockets+others) " << baseline.fds.sockets << "+" << baseline.fds.others
      << " -> " << last.fds.sockets << "+" << last.fds.others << " (at most " << maxFds.sockets << "+" << maxFds.others
      << " after the baseline); history " << baseline.rows
      << " rows " << baseline.dbBytes << "+" << baseline.walBytes << " B -> " << last.rows << " rows " << last.dbBytes
      << "+" << last.walBytes << " B\n";
  int unknown = 0, posts = 0, mostPosts = 0;
  for (const auto& r : rows) unknown += r.result == RatingResult::kUnknown ? 1 : 0;
  for (const auto& [order, n] : postsPerOrder) posts += n, mostPosts = std::max(mostPosts, n);
  out << "security checks typed by the seller " << engine.securityChecks << "\n"
      << "history rows 未知 " << unknown << "; rating posts " << posts << " for " << postsPerOrder.size()
      << " orders, at most " << mostPosts << " for one (" << mostPostsInAnHour << " in an hour)"
      << "; rating forms asked for without a login " << finalState["formsWithoutLogin"].toInt()
      << "; longest auto-rater gap while the login held " << longestAutoGap << " s\n";
  for (const auto& [reason, n] : reasons) out << "failure x" << n << ": " << LocalToUtf8(reason) << "\n";
  std::cout << out.str();
  fs::create_directories(std::string(kBinaryDir) + "/artefacts");
  std::ofstream(std::string(kBinaryDir) + "/artefacts/soak_" + files.name + ".txt") << out.str();
}

void Soak::Run(const ScenarioFiles& files) {
  const std::string dir = std::string(kDataDir) + "/soak/";
  ASSERT_NO_FATAL_FAILURE(engine.Start(dir + files.seed, dir + files.scenario, Watchers()));
  const long long start = engine.start;
  bool wasLost = false;
  const bool trace = std::getenv("ROVANTA_SOAK_TRACE") != nullptr;  // one line per simulated hour
  for (long long now = start + kStepSeconds; now <= start + files.seconds; now += kStepSeconds) {
    ASSERT_NO_FATAL_FAILURE(engine.Step(now));
    WatchRows(now);
    if (!engine.marketplaceLoggedOut) {  // what the tool believes does not count: a login it wrongly lost does
      heldSinceAutoRun += kStepSeconds;
      longestAutoGap = std::max(longestAutoGap, heldSinceAutoRun);
    }
    const bool lost = shell.session.login.IsLost();
    if (trace && (now - start) % 3600 == 0) {
      std::cout << LocalText(now) << " login " << (lost ? "lost" : "held") << ", timers " << shell.main.时钟1.Interval()
                << " " << shell.main.时钟2.Interval() << " " << shell.main.时钟3.Interval() << ", rows "
                << shell.main.超级列表框1.RowCount() << "+" << shell.main.超级列表框2.RowCount() << ", fds "
                << OpenDescriptors().Total() << ", PSS " << ProcessMemoryKb("Pss:") << " kB (anonymous "
                << ProcessMemoryKb("Pss_Anon:") << ", heap in use " << mallinfo2().uordblks / 1024 << ")" << std::endl;
    }
    if (now > start + files.baseline && (now - start) % 600 == 0) {  // every ten simulated minutes
      const Descriptors d = OpenDescriptors();
      maxFds.sockets = std::max(maxFds.sockets, d.sockets);
      maxFds.others = std::max(maxFds.others, d.others);
    }
    lostLogins += lost && !wasLost ? 1 : 0;
    wasLost = lost;
    if (now == start + files.baseline) baseline = MeasureNow(engine.history);
    // The request log is the sandbox's, not ours: its posts are counted and it is cleared every
    // simulated hour, so that reading it costs the same small amount every time.
    if ((now - start) % 3600 == 0) {
      CountPosts();
      engine.sb->ClearLog();
    }
  }
  last = MeasureNow(engine.history);
  CountPosts();
  CheckInvariants();
  Report(files);
  CheckGrowth();
}

// The shortened run of every build: one day with a lost login, every kind of fault, refused
// ratings, orders rated elsewhere and windows closing.
TEST_F(Soak, OneDayNothingLostNothingTwiceNothingGrowing) {
  Run({"day", "day_seed.json", "day.json", kDay, 12 * 3600});
}

// The whole week (README.md: how to run it).
TEST_F(Soak, DISABLED_WeekNothingLostNothingTwiceNothingGrowing) {
  Run({"week", "week_seed.json", "week.json", 7 * kDay, kDay});
}

}  // namespace
}  // namespace rovanta::test
