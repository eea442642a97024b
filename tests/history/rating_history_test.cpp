// The rating history's database: rows before and after a post, texts kept whole, newest first
// and the window's filters, a process killed between the two writes, corrupt, locked and
// read-only files.
#include "history/rating_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "history/history_texts.h"
#include "rating/recording_rater.h"
#include "support/read_only_dir.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::TempDir;

RatingRecord Record(std::string orderNumber, std::string time = "2026-12-30 08:00:00",
                    RatingSource source = RatingSource::kDoubleClick) {
  RatingRecord r;
  r.time = std::move(time);
  r.account = Utf8ToLocal("星河小铺");
  r.orderNumber = std::move(orderNumber);
  r.buyerName = Utf8ToLocal("张三");
  r.list = Utf8ToLocal("超级列表框1");
  r.score = "1";
  r.reviewText = Utf8ToLocal("欢迎光临！");
  r.source = source;
  return r;
}

std::vector<std::string> Orders(const std::vector<RatingRecord>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.orderNumber);
  return out;
}

// One value read straight from the file with SQLite, as another tool would read it.
std::string SqlValue(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out = t ? t : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

class RatingHistoryTest : public ::testing::Test {
 protected:
  std::string DbPath() const { return dir.File("星河小铺_评价记录.db"); }
  bool Use() { return history.Use(dir.path(), Utf8ToLocal("星河小铺")); }

  TempDir dir;
  RatingHistory history;
};

TEST_F(RatingHistoryTest, ARowIsWrittenAsUnknownBeforeThePostAndCompletedAfterIt) {
  ASSERT_TRUE(Use()) << history.Problem();
  EXPECT_EQ(history.Path(), DbPath());
  const int64_t id = history.Begin(Record("3188000000000000001"));
  ASSERT_GT(id, 0);
  // Another reader sees the row at once, at 未知, while the post would be on its way.
  EXPECT_EQ(SqlValue(DbPath(), "SELECT result FROM ratings WHERE id = " + std::to_string(id)), "未知");
  EXPECT_EQ(SqlValue(DbPath(), "SELECT source FROM ratings"), "双击");
  ASSERT_TRUE(history.Finish(id, RatingResult::kFailed, Utf8ToLocal("评价表单缺少字段")));
  EXPECT_EQ(SqlValue(DbPath(), "SELECT result || '/' || reason FROM ratings"), "失败/评价表单缺少字段");
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), "1");
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA journal_mode"), "wal");
  EXPECT_TRUE(history.Problem().empty());
}

TEST_F(RatingHistoryTest, ClosingCheckpointsTheJournalIntoTheFile) {
  ASSERT_TRUE(Use());
  history.Finish(history.Begin(Record("1")), RatingResult::kSucceeded, {});
  EXPECT_TRUE(std::filesystem::exists(DbPath() + "-wal"));
  history.Close();
  EXPECT_FALSE(std::filesystem::exists(DbPath() + "-wal"));
  EXPECT_EQ(SqlValue(DbPath(), "SELECT result FROM ratings"), "成功");
}

TEST_F(RatingHistoryTest, TextsComeBackByteForByte) {
  // Every character GBK holds, in one review text.
  std::string everyGbk;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
      if (Utf8ToLocal(LocalToUtf8(ch)) == ch) everyGbk += ch;
    }
  }
  ASSERT_GT(everyGbk.size(), 40000u);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"quotes", "he said \"good\" and 'fine'"},
      {"commas", "a,b,,c"},
      {"line breaks", "line1\r\nline2\nline3\r"},
      {"sql quoting", "x'); DROP TABLE ratings; --"},
      {"Chinese with full-width punctuation", Utf8ToLocal("好评，\"质量\"很好！\n下次再来。")},
      {"every GBK character", everyGbk},
  };
  ASSERT_TRUE(Use());
  for (const auto& c : cases) {
    RatingRecord r = Record("77");
    r.reviewText = c.text;
    r.buyerName = c.text;
    history.Finish(history.Begin(r), RatingResult::kFailed, c.text);
    const std::vector<RatingRecord> rows = history.Page({}, 0, 1);
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].reviewText, c.text) << c.name;
    EXPECT_EQ(rows[0].buyerName, c.text) << c.name;
    EXPECT_EQ(rows[0].reason, c.text) << c.name;
  }
}

TEST_F(RatingHistoryTest, RowsComeNewestFirstAndTheFiltersNarrowThem) {
  ASSERT_TRUE(Use());
  struct Row {
    const char* order;
    const char* time;
    RatingSource source;
    RatingResult result;
    const char* buyer;
  };
  const Row rows[] = {
      {"101", "2026-12-01 10:00:00", RatingSource::kDoubleClick, RatingResult::kSucceeded, "张三"},
      {"102", "2026-12-15 23:59:59", RatingSource::kBatch, RatingResult::kFailed, "李四"},
      {"103", "2026-12-16 00:00:00", RatingSource::kAuto, RatingResult::kSucceeded, "王五"},
      {"1104", "2026-12-20 12:00:00", RatingSource::kAuto, RatingResult::kUnknown, "张小三"},
  };
  for (const Row& r : rows) {
    RatingRecord rec = Record(r.order, r.time, r.source);
    rec.buyerName = Utf8ToLocal(r.buyer);
    const int64_t id = history.Begin(rec);
    if (r.result != RatingResult::kUnknown) history.Finish(id, r.result, {});
  }
  const auto filter = [](auto set) {
    HistoryFilter f;
    set(f);
    return f;
  };
  const struct {
    const char* name;
    HistoryFilter filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"no filter: newest first", {}, {"1104", "103", "102", "101"}},
      {"search matches part of an order number", filter([](auto& f) { f.search = "10"; }), {"1104", "103", "102", "101"}},
      {"search matches a whole order number", filter([](auto& f) { f.search = "102"; }), {"102"}},
      {"search matches part of a buyer name", filter([](auto& f) { f.search = Utf8ToLocal("三"); }), {"1104", "101"}},
      {"result", filter([](auto& f) { f.result = RatingResult::kSucceeded; }), {"103", "101"}},
      {"result unknown", filter([](auto& f) { f.result = RatingResult::kUnknown; }), {"1104"}},
      {"source", filter([](auto& f) { f.source = RatingSource::kAuto; }), {"1104", "103"}},
      {"day range is inclusive at both ends",
       filter([](auto& f) {
         f.fromDay = "2026-12-15";
         f.toDay = "2026-12-16";
       }),
       {"103", "102"}},
      {"all together",
       filter([](auto& f) {
         f.search = "10";
         f.source = RatingSource::kAuto;
         f.result = RatingResult::kSucceeded;
         f.toDay = "2026-12-31";
       }),
       {"103"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Orders(history.Page(c.filter, 0, 100)), c.expected) << c.name;

  // Paging goes on below the last id seen.
  const std::vector<RatingRecord> first = history.Page({}, 0, 2);
  ASSERT_EQ(Orders(first), (std::vector<std::string>{"1104", "103"}));
  EXPECT_EQ(Orders(history.Page({}, first.back().id, 2)), (std::vector<std::string>{"102", "101"}));

  const std::vector<DayCount> days = history.PostedPerDay("2026-12-16", 2);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, "2026-12-15");
  EXPECT_EQ(days[0].failed, 1);
  EXPECT_EQ(days[1].succeeded, 1);
}

// The child records a rating through the recording rater and is killed while the post is on its
// way; the next run finds the row at 未知.
TEST_F(RatingHistoryTest, AProcessKilledBetweenTheTwoWritesLeavesTheRowAtUnknown) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    Shell shell;
    shell.globals.SellerNick = Utf8ToLocal("星河小铺");
    shell.programDir = dir.path();
    shell.main.超级列表框1.InsertTop({"3188000000000000009", Utf8ToLocal("张三")});
    RatingHistory own;
    RecordingOptions options;
    options.inner = [&](const std::string&, const std::string&, const std::string&, RatingFailure&) {
      // The post is under way: tell the parent, then wait to be killed.
      if (::write(ready[1], "x", 1) != 1) ::_exit(3);
      ::pause();
      return 1;
    };
    RecordingRater(shell, own, RatingSource::kAuto, std::move(options))("3188000000000000009", "t", "1");
    ::_exit(2);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(Use()) << history.Problem();
  const std::vector<RatingRecord> rows = history.Page({}, 0, 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].orderNumber, "3188000000000000009");
  EXPECT_EQ(rows[0].buyerName, Utf8ToLocal("张三"));
  EXPECT_EQ(rows[0].list, Utf8ToLocal("超级列表框1"));
  EXPECT_EQ(rows[0].source, RatingSource::kAuto);
  EXPECT_EQ(rows[0].result, RatingResult::kUnknown);
}

TEST_F(RatingHistoryTest, ACorruptFileIsKeptAsideUnderANewNameAndAFreshOneTakesItsPlace) {
  const std::string garbage(8192, '\x5A');
  const struct {
    const char* name;
    std::function<void(const std::string&)> spoil;
    bool openSucceedsAtOnce;
  } cases[] = {
      {"not a database at all", [&](const std::string& path) { TempDir::Write(path, garbage); }, true},
      {"a database whose table pages are damaged",
       [&](const std::string& path) {
         {
           RatingHistory h;
           ASSERT_TRUE(h.Use(dir.path(), Utf8ToLocal("星河小铺")));
           for (int i = 0; i < 200; ++i) h.Begin(Record(std::to_string(i)));
         }
         std::string bytes = TempDir::Read(path);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Every page after the schema page: the table and its index.
         std::fill(bytes.begin() + 4096, bytes.end(), '\xFF');
         TempDir::Write(path, bytes);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& e : dir.Entries()) std::filesystem::remove(dir.File(e));
    c.spoil(DbPath());
    const std::string spoilt = TempDir::Read(DbPath());
    RatingHistory h;
    h.Use(dir.path(), Utf8ToLocal("星河小铺"));
    const int64_t id = h.Begin(Record("5"));
    ASSERT_GT(id, 0) << h.Problem();
    EXPECT_TRUE(h.Problem().empty()) << h.Problem();
    EXPECT_EQ(Orders(h.Page({}, 0, 10)), std::vector<std::string>{"5"});
    // The old file is there, byte for byte, under a name that says what it is.
    std::string aside;
    for (const std::string& e : dir.Entries()) {
      if (e.rfind("星河小铺_评价记录.db.损坏-", 0) == 0 && e.find("-wal") == std::string::npos &&
          e.find("-shm") == std::string::npos)
        aside = e;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(TempDir::Read(dir.File(aside)), spoilt);
    EXPECT_EQ(h.Notice(), Local(txt::kHistoryKeptAsidePrefix) + Utf8ToLocal(aside));
  }
}

TEST_F(RatingHistoryTest, ALockedFileIsReportedWithinTheBoundAndWritingResumesAfterIt) {
  ASSERT_TRUE(Use());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(history.Begin(Record("1")), -1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(RatingHistory::kBusyTimeoutMs + 1500));
  EXPECT_NE(history.Problem().find(Local(txt::kCauseLocked)), std::string::npos) << LocalToUtf8(history.Problem());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_GT(history.Begin(Record("2")), 0);
  EXPECT_TRUE(history.Problem().empty());
}

TEST_F(RatingHistoryTest, AReadOnlyDirectoryIsReportedAndNothingIsWritten) {
  test::ReadOnlyDir readOnly(dir.path());
  if (!readOnly.Holds()) GTEST_SKIP() << "this file system cannot make a directory read-only for root";
  EXPECT_FALSE(Use());
  EXPECT_EQ(history.Begin(Record("1")), -1);
  EXPECT_EQ(history.Problem().rfind(Local(txt::kHistoryUnwritable), 0), 0u) << LocalToUtf8(history.Problem());
  EXPECT_NE(history.Problem().find(Local(txt::kCauseCannotOpen)), std::string::npos) << LocalToUtf8(history.Problem());
  EXPECT_TRUE(dir.Entries().empty());
}

// A file system that takes no more bytes (here a file size limit, which fails the write the way
// a full disk does): the child writes until the history refuses, and tells what it said.
TEST_F(RatingHistoryTest, AFileSystemThatTakesNoMoreBytesIsReported) {
  ASSERT_TRUE(Use());
  history.Close();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RatingHistory own;
    own.Use(dir.path(), Utf8ToLocal("星河小铺"));
    RatingRecord r = Record("1");
    r.reviewText.assign(16 * 1024, 'x');
    int written = 0;
    while (written < 100 && own.Begin(r) > 0) ++written;
    const std::string said = std::to_string(written) + "|" + own.Problem();
    if (::write(pipeFds[1], said.data(), said.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const size_t bar = said.find('|');
  ASSERT_NE(bar, std::string::npos) << said;
  EXPECT_LT(std::stoi(said.substr(0, bar)), 100);  // it did stop
  const std::string problem = said.substr(bar + 1);
  EXPECT_EQ(problem.rfind(Local(txt::kHistoryUnwritable), 0), 0u) << LocalToUtf8(problem);
  // What was written before stays readable.
  ASSERT_TRUE(Use());
  EXPECT_FALSE(history.Page({}, 0, 1).empty());
}

TEST_F(RatingHistoryTest, AFileOfALaterVersionIsReadButNotWritten) {
  {
    ASSERT_TRUE(Use());
    history.Begin(Record("1"));
    history.Close();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  RatingHistory later;
  later.Use(dir.path(), Utf8ToLocal("星河小铺"));
  EXPECT_EQ(later.Begin(Record("2")), -1);
  EXPECT_NE(later.Problem().find(Local(txt::kCauseNewerVersion)), std::string::npos);
  EXPECT_EQ(Orders(later.Page({}, 0, 10)), std::vector<std::string>{"1"});
}

TEST_F(RatingHistoryTest, AnAccountNameThatCannotNameAFileIsReportedNotWritten) {
  for (const char* nick : {"", "..", "a/b"}) {
    RatingHistory h;
    EXPECT_FALSE(h.Use(dir.path(), nick)) << nick;
    EXPECT_EQ(h.Begin(Record("1")), -1) << nick;
    EXPECT_FALSE(h.Problem().empty()) << nick;
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace rovanta
