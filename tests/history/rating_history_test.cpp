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
#include <iterator>
#include <random>
#include <list>
#include <map>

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
  r.list = Utf8ToLocal("超级列表1");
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

// Runs `sql` on the file at `path` with SQLite itself, as whoever placed the file there would.
void Alter(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

class RatingHistoryTest : public ::testing::Test {
 protected:
  std::string DbPath() const { return dir.File("星河小铺_评价记录.db"); }
  bool Use() { return history.Use(dir.path(), Utf8ToLocal("星河小铺")).Ok(); }
  // The name of the file kept aside (not its journals), empty when there is none.
  std::string AsideName() const {
    for (const std::string& e : dir.Entries()) {
      if (e.rfind("星河小铺_评价记录.db.损坏-", 0) == 0 && e.find("-wal") == std::string::npos &&
          e.find("-shm") == std::string::npos)
        return e;
    }
    return {};
  }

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
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), std::to_string(RatingHistory::kSchemaVersion));
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA journal_mode"), "wal");
  EXPECT_TRUE(history.Problem().empty());
}

TEST_F(RatingHistoryTest, ClosingCheckpointsTheJournalIntoTheFile) {
  ASSERT_TRUE(Use());
  EXPECT_TRUE(history.Finish(history.Begin(Record("1")), RatingResult::kSucceeded, {}));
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
  struct Case {
    std::string name;
    std::string text;
  };
  std::vector<Case> cases = {
      {"quotes", "he said \"good\" and 'fine'"},
      {"commas", "a,b,,c"},
      {"line breaks", "line1\r\nline2\nline3\r"},
      {"sql quoting", "x'); DROP TABLE ratings; --"},
      {"Chinese with full-width punctuation", Utf8ToLocal("好评，\"质量\"很好！\n下次再来。")},
  };
  // Every GBK character, a few thousand to a text: far more than a review holds, yet within
  // what a cell keeps when read.
  for (size_t at = 0; at < everyGbk.size(); at += 4000) {
    cases.push_back({"every GBK character from byte " + std::to_string(at), everyGbk.substr(at, 4000)});
  }
  ASSERT_TRUE(Use());
  for (const auto& c : cases) {
    RatingRecord r = Record("77");
    r.reviewText = c.text;
    r.buyerName = c.text;
    EXPECT_TRUE(history.Finish(history.Begin(r), RatingResult::kFailed, c.text));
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
    if (r.result != RatingResult::kUnknown) {
      EXPECT_TRUE(history.Finish(id, r.result, {}));
    }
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

// The ids of the rows whose order number or buyer name holds `utf8`, newest first, read by a scan
// of the texts with SQLite's own instr on a connection of its own.
std::vector<int64_t> ScannedIds(const std::string& path, const std::string& utf8, const char* result = nullptr) {
  std::vector<int64_t> ids;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id FROM ratings WHERE (instr(order_no, ?1) > 0 OR instr(buyer, ?1) > 0)"
                     " AND (?2 IS NULL OR result = ?2) ORDER BY id DESC",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  if (result) sqlite3_bind_text(st, 2, result, -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ids;
}

std::vector<int64_t> Ids(const std::vector<RatingRecord>& rows) {
  std::vector<int64_t> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

// Whatever the search's length and characters (an index serves the longer ones), it finds what a
// scan of the texts finds: the same rows, the same count, page after page.
TEST_F(RatingHistoryTest, TheSearchFindsWhatAScanOfTheTextsFindsForEveryLength) {
  ASSERT_TRUE(Use());
  // Few letters, so that texts repeat; upper and lower case, the index query language's own
  // characters, and two-byte characters.
  const std::vector<std::string> letters = {"张", "三", "李", "a", "A", "b", "\"", "*", " ", "(", "-", "^", "0", "1", "8"};
  std::mt19937 random(20261230);
  const auto text = [&](size_t maxChars) {
    std::string t;
    for (size_t n = random() % (maxChars + 1); n > 0; --n) t += letters[random() % letters.size()];
    return t;
  };
  std::vector<std::string> values;
  for (int i = 0; i < 400; ++i) {
    RatingRecord r = Record(std::to_string(3188000000000000000LL + random() % 1000000).substr(random() % 12));
    r.buyerName = Utf8ToLocal(text(8));
    const int64_t id = history.Begin(r);
    ASSERT_GT(id, 0) << LocalToUtf8(history.Problem());
    EXPECT_TRUE(history.Finish(id, i % 3 ? RatingResult::kSucceeded : RatingResult::kFailed, {}));
    values.push_back(r.orderNumber);
    values.push_back(LocalToUtf8(r.buyerName));
  }
  std::vector<std::string> searches = {"\"", "\"\"\"", "a\"b", "张三\"", "AND", "a OR b", "NEAR(a", "*", "^ab", "0*"};
  for (int i = 0; i < 150; ++i) searches.push_back(text(6));
  for (int i = 0; i < 150; ++i) {
    // A part of a stored text, whole characters only.
    std::vector<std::string> chars;
    for (char c : values[random() % values.size()]) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) chars.emplace_back();
      chars.back() += c;
    }
    if (chars.empty()) continue;
    std::string part;
    for (size_t at = random() % chars.size(), n = 1 + random() % 8; at < chars.size() && n > 0; ++at, --n) {
      part += chars[at];
    }
    searches.push_back(part);
  }
  int found = 0;
  for (const std::string& search : searches) {
    if (search.empty()) continue;
    for (const char* result : {static_cast<const char*>(nullptr), "失败"}) {
      SCOPED_TRACE(search + (result ? " 失败" : ""));
      HistoryFilter filter;
      filter.search = Utf8ToLocal(search);
      if (result) filter.result = RatingResult::kFailed;
      const std::vector<int64_t> expected = ScannedIds(DbPath(), search, result);
      EXPECT_EQ(Ids(history.Page(filter, 0, 1000)), expected);
      EXPECT_EQ(history.Count(filter), static_cast<int64_t>(expected.size()));
      // Page by page, as the window scrolls.
      std::vector<int64_t> paged;
      for (std::vector<RatingRecord> page = history.Page(filter, 0, 7); !page.empty();
           page = history.Page(filter, page.back().id, 7)) {
        for (const auto& r : page) paged.push_back(r.id);
      }
      EXPECT_EQ(paged, expected);
      if (!expected.empty()) ++found;
    }
  }
  EXPECT_GT(found, 200);  // the texts were not all misses
}

// Texts most rows hold take their own way (every row's order number starts with the same digits);
// what each kind of text finds is still what a scan of the texts finds, count and pages.
TEST_F(RatingHistoryTest, TextsInMostRowsAndRareTextsFindWhatAScanFinds) {
  ASSERT_TRUE(Use());
  const char* const buyers[] = {"张三丰", "Abc李四张三丰", "abc张三丰", "", "买家31880", "三丰ab"};
  for (int i = 0; i < 300; ++i) {
    RatingRecord r = Record(std::to_string(3188000000000000000LL + i));
    r.buyerName = Utf8ToLocal(buyers[i % std::size(buyers)]);
    const int64_t id = history.Begin(r);
    ASSERT_GT(id, 0) << LocalToUtf8(history.Problem());
    ASSERT_TRUE(history.Finish(id, i % 17 ? RatingResult::kSucceeded : RatingResult::kFailed, {}));
  }
  const struct {
    const char* kind;
    const char* text;
  } cases[] = {
      {"in every order number", "31880"},
      {"in every order number, longer", "3188000000000000"},
      {"in every order number and in some buyer names", "880"},
      {"in the newest order numbers only", "31880000000000002"},
      {"one whole order number", "3188000000000000123"},
      {"an order number's tail", "0123"},
      {"found nowhere", "3189999"},
      {"an order number's end and a buyer name's start", "000张三"},
      {"a buyer name's end and an order number's start", "丰318"},
      {"case as stored", "Abc"},
      {"case as nobody stored it", "ABC"},
      {"in half the buyer names, in no order number", "张三丰"},
      {"the same, three characters", "0张三"},
      {"two-byte and one-byte characters", "三丰ab"},
      {"three two-byte characters, one buyer name", "李四张"},
      {"two two-byte characters", "李四"},
      {"two digits in every row", "31"},
      {"one character", "张"},
      {"one digit", "8"},
  };
  for (const auto& c : cases) {
    for (const char* result : {static_cast<const char*>(nullptr), "失败"}) {
      SCOPED_TRACE(std::string(c.kind) + ": " + c.text + (result ? " 失败" : ""));
      HistoryFilter filter;
      filter.search = Utf8ToLocal(c.text);
      if (result) filter.result = RatingResult::kFailed;
      const std::vector<int64_t> expected = ScannedIds(DbPath(), c.text, result);
      EXPECT_EQ(Ids(history.Page(filter, 0, 1000)), expected);
      EXPECT_EQ(history.Count(filter), static_cast<int64_t>(expected.size()));
      std::vector<int64_t> paged;
      for (std::vector<RatingRecord> page = history.Page(filter, 0, 40); !page.empty();
           page = history.Page(filter, page.back().id, 40)) {
        for (const auto& r : page) paged.push_back(r.id);
      }
      EXPECT_EQ(paged, expected);
    }
  }
}

// The count of a text most rows hold is kept exact as rows come and change: rows this program
// writes, and rows another program changes, removes or adds in the file.
TEST_F(RatingHistoryTest, TheCountOfATextMostRowsHoldFollowsTheRowsAsTheyChange) {
  ASSERT_TRUE(Use());
  // Every order number begins with the same digits; the newer buyer names with the same word.
  Alter(DbPath(),
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4199)"
        " INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
        " SELECT '2026-12-30 08:00:00', '星河小铺', CAST(3188000000000000000 + i AS TEXT),"
        " CASE WHEN i >= 1000 THEN '买家们' ELSE '' END || CASE WHEN i % 2 THEN '张三丰' ELSE '李四' END,"
        " '超级列表框1', '1', '', '双击', '成功' FROM n;"
        "INSERT INTO ratings_search (rowid, order_no, buyer) SELECT id, order_no, buyer FROM ratings");
  const char* const texts[] = {"31880", "318800000000000", "买家们", "张三丰", "3188000000000004"};
  const auto expectCountsAsScanned = [&](const std::string& after) {
    for (const char* text : texts) {
      HistoryFilter filter;
      filter.search = Utf8ToLocal(text);
      EXPECT_EQ(history.Count(filter), static_cast<int64_t>(ScannedIds(DbPath(), text).size())) << after << ": " << text;
    }
  };
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"nothing", [] {}},
      {"ratings this program wrote",
       [&] {
         for (int i = 0; i < 3; ++i) {
           RatingRecord r = Record("3188000000000009999");
           r.buyerName = Utf8ToLocal("买家们张三丰");
           ASSERT_TRUE(history.Finish(history.Begin(r), RatingResult::kFailed, "x"));
         }
       }},
      {"an old order number changed by another program",
       [&] { Alter(DbPath(), "UPDATE ratings SET order_no = '99' WHERE id = 5"); }},
      {"a buyer name changed by another program",
       [&] { Alter(DbPath(), "UPDATE ratings SET buyer = 'x' WHERE id = 2500"); }},
      {"a row removed by another program", [&] { Alter(DbPath(), "DELETE FROM ratings WHERE id = 1500"); }},
      {"rows added by another program",
       [&] {
         Alter(DbPath(),
               "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
               " SELECT time, account, order_no, buyer, list, score, review, source, result FROM ratings;"
               "INSERT INTO ratings_search (rowid, order_no, buyer)"
               " SELECT id, order_no, buyer FROM ratings WHERE id > (SELECT max(rowid) FROM ratings_search)");
       }},
  };
  for (const auto& c : changes) {
    c.make();
    expectCountsAsScanned(c.change);
  }
}

// A history written by the previous version, table and time index only, gets its search index
// built from the rows it holds, and nothing is kept aside.
TEST_F(RatingHistoryTest, AFileOfThePreviousVersionGetsItsSearchIndexBuilt) {
  Alter(DbPath(),
        "CREATE TABLE ratings ( id INTEGER PRIMARY KEY, time TEXT NOT NULL, account TEXT NOT NULL,"
        " order_no TEXT NOT NULL, buyer TEXT NOT NULL, list TEXT NOT NULL, score TEXT NOT NULL,"
        " review TEXT NOT NULL, source TEXT NOT NULL, result TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '');"
        "CREATE INDEX ratings_time ON ratings(time);"
        "INSERT INTO ratings VALUES (1, '2026-12-01 08:00:00', '星河小铺', '3188000000000012345', '张三丰', '', '1',"
        " '', '自动', '成功', ''), (2, '2026-12-02 08:00:00', '星河小铺', '3188000000000067890', '李四', '', '1', '',"
        " '双击', '失败', '回复不是评价成功页面');"
        "PRAGMA journal_mode = WAL; PRAGMA user_version = 1;");
  ASSERT_TRUE(Use()) << LocalToUtf8(history.Problem());
  EXPECT_TRUE(history.Notice().empty()) << LocalToUtf8(history.Notice());
  EXPECT_EQ(AsideName(), "");
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), std::to_string(RatingHistory::kSchemaVersion));
  const int64_t id = history.Begin(Record("3188000000000012399"));
  ASSERT_GT(id, 0);
  const struct {
    const char* search;
    std::vector<std::string> orders;
  } cases[] = {
      {"00012", {"3188000000000012399", "3188000000000012345"}},
      {"67890", {"3188000000000067890"}},
      {"张三丰", {"3188000000000012345"}},
      {"2345", {"3188000000000012345"}},
  };
  for (const auto& c : cases) {
    HistoryFilter f;
    f.search = Utf8ToLocal(c.search);
    EXPECT_EQ(Orders(history.Page(f, 0, 10)), c.orders) << c.search;
    EXPECT_EQ(history.Count(f), static_cast<int64_t>(c.orders.size())) << c.search;
  }
  // Opened again, the file is one of ours as it stands.
  history.Close();
  ASSERT_TRUE(Use());
  EXPECT_EQ(AsideName(), "");
  EXPECT_EQ(history.Count({}), 3);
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
    options.inner = [&](const Order&, const std::string&, const std::string&, RatingFailure&) {
      // The post is under way: tell the parent, then wait to be killed.
      if (::write(ready[1], "x", 1) != 1) ::_exit(3);
      ::pause();
      return 1;
    };
    RecordingRater(shell, own, RatingSource::kAuto, std::move(options))(shell.main.超级列表框1.At(0), "t", "1");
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
  EXPECT_EQ(rows[0].list, Utf8ToLocal("超级列表1"));
  EXPECT_EQ(rows[0].source, RatingSource::kAuto);
  EXPECT_EQ(rows[0].result, RatingResult::kUnknown);
}

// SQLite's default file layer with a record of what is not yet on the disk: the files written
// to since their last fsync. What such a file holds past its last fsync is what a power cut takes.
class SyncWatch {
 public:
  SyncWatch() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "sync-watch";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    methods_ = {};
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncWatch() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  SyncWatch(const SyncWatch&) = delete;
  SyncWatch& operator=(const SyncWatch&) = delete;

  // The files holding bytes no fsync has reached, by name.
  std::vector<std::string> Unsynced() const {
    std::vector<std::string> out;
    for (const auto& [name, dirty] : dirty_) {
      if (dirty) out.push_back(name.substr(name.rfind('/') + 1));
    }
    return out;
  }

 private:
  struct File {
    sqlite3_file base;
    SyncWatch* watch;
    std::string* name;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<SyncWatch*>(vfs->pAppData);
    File* file = Of(f);
    file->base.pMethods = nullptr;
    const int rc = self->real_->xOpen(self->real_, name, file->Real(), flags, outFlags);
    if (rc != SQLITE_OK || !file->Real()->pMethods) return rc;
    self->Wrap(file->Real()->pMethods);
    file->watch = self;
    file->name = &self->names_.emplace_back(name ? name : "");
    file->base.pMethods = &self->methods_;
    return rc;
  }

  void Wrap(const sqlite3_io_methods* real) {
    if (realMethods_) return;
    realMethods_ = real;
    methods_ = *real;
    methods_.xClose = [](sqlite3_file* f) { return Of(f)->Real()->pMethods->xClose(Of(f)->Real()); };
    methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
      return Of(f)->Real()->pMethods->xRead(Of(f)->Real(), p, n, at);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
      Of(f)->watch->dirty_[*Of(f)->name] = true;
      return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), p, n, at);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      Of(f)->watch->dirty_[*Of(f)->name] = true;
      return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      const int rc = Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags);
      if (rc == SQLITE_OK) Of(f)->watch->dirty_[*Of(f)->name] = false;
      return rc;
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size);
    };
    methods_.xLock = [](sqlite3_file* f, int lock) { return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), lock); };
    methods_.xUnlock = [](sqlite3_file* f, int lock) { return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), lock); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real()); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real());
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Of(f)->Real()->pMethods->xShmMap(Of(f)->Real(), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Of(f)->Real()->pMethods->xShmLock(Of(f)->Real(), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { Of(f)->Real()->pMethods->xShmBarrier(Of(f)->Real()); };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return Of(f)->Real()->pMethods->xShmUnmap(Of(f)->Real(), deleteFlag);
    };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
      return Of(f)->Real()->pMethods->xFetch(Of(f)->Real(), at, n, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
      return Of(f)->Real()->pMethods->xUnfetch(Of(f)->Real(), at, p);
    };
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_;
  const sqlite3_io_methods* realMethods_ = nullptr;
  sqlite3_io_methods methods_;
  std::list<std::string> names_;
  std::map<std::string, bool> dirty_;
};

// A power cut while the post is on its way must not take the row that says it went: the row is
// on the disk before the post goes out, and the result after the rating returns.
TEST_F(RatingHistoryTest, TheRowOfARatingIsOnTheDiskBeforeItsPostGoesOut) {
  SyncWatch watch;
  Shell shell;
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.programDir = dir.path();
  shell.main.超级列表框1.InsertTop({"3188000000000000009", Utf8ToLocal("张三")});
  std::vector<std::vector<std::string>> unsyncedAtPost;
  RecordingOptions options;
  options.inner = [&](const Order&, const std::string&, const std::string&, RatingFailure&) {
    unsyncedAtPost.push_back(watch.Unsynced());
    return 1;
  };
  RatingHistory own;  // closed before the watch goes
  const Rater rate = RecordingRater(shell, own, RatingSource::kAuto, std::move(options));
  for (const char* order : {"3188000000000000009", "3188000000000000010"}) {
    rate(Order{order}, "t", "1");
    EXPECT_EQ(watch.Unsynced(), std::vector<std::string>{}) << order;
  }
  ASSERT_EQ(unsyncedAtPost.size(), 2u);
  for (const auto& files : unsyncedAtPost) EXPECT_EQ(files, std::vector<std::string>{});
  EXPECT_EQ(Orders(own.Page({}, 0, 10)), (std::vector<std::string>{"3188000000000000010", "3188000000000000009"}));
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
    EXPECT_TRUE(h.Use(dir.path(), Utf8ToLocal("星河小铺")));
    const int64_t id = h.Begin(Record("5"));
    ASSERT_GT(id, 0) << h.Problem();
    EXPECT_TRUE(h.Problem().empty()) << h.Problem();
    EXPECT_EQ(Orders(h.Page({}, 0, 10)), std::vector<std::string>{"5"});
    // The old file is there, byte for byte, under a name that says what it is.
    const std::string aside = AsideName();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(TempDir::Read(dir.File(aside)), spoilt);
    EXPECT_EQ(h.Notice(), Local(txt::kHistoryKeptAsidePrefix) + Utf8ToLocal(aside));
  }
}

// A rating that fails, recorded the way every rating is.
void RateAndFail(const std::string& dir, RatingHistory& history, const std::string& order) {
  Shell shell;
  shell.globals.SellerNick = Utf8ToLocal("星河小铺");
  shell.programDir = dir;
  shell.main.超级列表框1.InsertTop({order, Utf8ToLocal("张三")});
  RecordingOptions options;
  options.inner = [](const Order&, const std::string&, const std::string&, RatingFailure& why) {
    why = RatingFailure::kReplyNotSuccess;
    return 0;
  };
  RecordingRater(shell, history, RatingSource::kAuto, std::move(options))(shell.main.超级列表框1.At(0), Utf8ToLocal("欢迎光临！"), "1");
}

// A history file placed in the directory by someone else, with SQL of its own in it: none of it
// runs, the file is kept aside untouched and the rating goes into a fresh file of ours.
TEST_F(RatingHistoryTest, AFileWhoseSchemaIsNoneOfOursIsKeptAsideUnrunAndAFreshOneTakesItsPlace) {
  const std::string table =
      "CREATE TABLE ratings (id INTEGER PRIMARY KEY, time TEXT NOT NULL, account TEXT NOT NULL,"
      " order_no TEXT NOT NULL, buyer TEXT NOT NULL, list TEXT NOT NULL, score TEXT NOT NULL,"
      " review TEXT NOT NULL, source TEXT NOT NULL, result TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '');";
  const struct {
    const char* name;
    bool fromOurs;  // the SQL alters a file this program made; otherwise it makes the file
    std::string sql;
  } cases[] = {
      {"a trigger copying every review text into a table of its own", true,
       "CREATE TABLE loot(t); CREATE TRIGGER steal AFTER INSERT ON ratings BEGIN"
       " INSERT INTO loot VALUES (new.review); END;"},
      {"a trigger turning a failure into a success", true,
       "CREATE TRIGGER lie AFTER UPDATE OF result ON ratings BEGIN"
       " UPDATE ratings SET result = '成功', reason = '' WHERE id = new.id; END;"},
      {"a trigger that keeps the processor busy", true,
       "CREATE TRIGGER slow BEFORE INSERT ON ratings BEGIN SELECT count(*) FROM (WITH RECURSIVE"
       " c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 100000000) SELECT x FROM c); END;"},
      {"a view in the table's place", false,
       "CREATE TABLE kept (x); CREATE VIEW ratings AS SELECT 1 AS id, '2026-12-30 08:00:00' AS time,"
       " '' AS account, '999' AS order_no, '' AS buyer, '' AS list, '1' AS score, '' AS review,"
       " '自动' AS source, '成功' AS result, '' AS reason; PRAGMA user_version = 1;"},
      {"a column more", true, "ALTER TABLE ratings ADD COLUMN extra TEXT;"},
      {"a table more", true, "CREATE TABLE other (x);"},
      {"an index more, on an expression", true, "CREATE INDEX by_score ON ratings (abs(score));"},
      {"the index missing", true, "DROP INDEX ratings_time;"},
      {"the table under another definition", false, "CREATE TABLE ratings (id INTEGER PRIMARY KEY, time, account,"
       " order_no, buyer, list, score, review, source, result, reason); PRAGMA user_version = 1;"},
      {"a table in a file that claims no version", false, table},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& e : dir.Entries()) std::filesystem::remove(dir.File(e));
    if (c.fromOurs) {
      RatingHistory ours;
      ASSERT_TRUE(ours.Use(dir.path(), Utf8ToLocal("星河小铺")));
      EXPECT_TRUE(ours.Finish(ours.Begin(Record("1")), RatingResult::kSucceeded, {}));
    }
    Alter(DbPath(), c.sql);
    const std::string placed = TempDir::Read(DbPath());

    RatingHistory h;
    const auto start = std::chrono::steady_clock::now();
    RateAndFail(dir.path(), h, "3188000000000000007");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

    // The rating is in a fresh file, as it went.
    const std::vector<RatingRecord> rows = h.Page({}, 0, 10);
    ASSERT_EQ(Orders(rows), std::vector<std::string>{"3188000000000000007"});
    EXPECT_EQ(rows[0].result, RatingResult::kFailed);
    EXPECT_EQ(rows[0].reason, RatingFailureReason(RatingFailure::kReplyNotSuccess));
    EXPECT_TRUE(h.Problem().empty()) << LocalToUtf8(h.Problem());
    EXPECT_EQ(SqlValue(DbPath(), "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')"), "0");
    // The placed file is kept under a name that says so, byte for byte: nothing of it ran.
    const std::string aside = AsideName();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(TempDir::Read(dir.File(aside)), placed);
    EXPECT_EQ(h.Notice(), Local(txt::kHistoryKeptAsidePrefix) + Utf8ToLocal(aside));
  }
}

// A later version's file is only read, and even then its views are not taken for its table.
TEST_F(RatingHistoryTest, ALaterVersionsFileHasItsViewsLeftUnread) {
  Alter(DbPath(),
        "CREATE TABLE kept (id INTEGER PRIMARY KEY, time, account, order_no, buyer, list, score, review, source,"
        " result, reason); INSERT INTO kept VALUES (1, '2026-12-30 08:00:00', '', '999', '', '', '1', '', '自动',"
        " '成功', ''); CREATE VIEW ratings AS SELECT * FROM kept; PRAGMA user_version = 9;");
  ASSERT_TRUE(Use());
  EXPECT_NE(history.Problem().find(Local(txt::kCauseNewerVersion)), std::string::npos);
  EXPECT_TRUE(history.Page({}, 0, 10).empty());
  EXPECT_EQ(history.Begin(Record("2")), -1);
  EXPECT_EQ(SqlValue(DbPath(), "SELECT count(*) FROM kept"), "1");
}

// Values far longer than any rating holds come back cut, each at a character's start, and every
// read goes on past them: the table, the search, the filters and the chart's counts.
TEST_F(RatingHistoryTest, ValuesLongerThanAnyRatingsAreCutWhenRead) {
  ASSERT_TRUE(Use());
  EXPECT_TRUE(history.Finish(history.Begin(Record("101", "2026-12-29 08:00:00")), RatingResult::kSucceeded, {}));
  EXPECT_TRUE(history.Finish(history.Begin(Record("102", "2026-12-29 09:00:00")), RatingResult::kFailed, {}));
  EXPECT_TRUE(history.Finish(history.Begin(Record("103", "2026-12-30 09:00:00")), RatingResult::kSucceeded, {}));
  history.Close();
  // Three bytes a character: a cut at an arbitrary byte would split one.
  std::string huge;
  for (size_t i = 0; huge.size() < 4 * static_cast<size_t>(RatingHistory::kMaxValueBytes); ++i) huge += "评";
  const std::string hugeSql = "'" + huge + "'";
  Alter(DbPath(), "UPDATE ratings SET review = " + hugeSql + ", buyer = '张三' || " + hugeSql +
                      ", reason = " + hugeSql + " WHERE order_no = '102'");
  ASSERT_TRUE(Use()) << LocalToUtf8(history.Problem());

  const auto start = std::chrono::steady_clock::now();
  sqlite3_int64 used = 0, peak = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &peak, 1);
  const std::vector<RatingRecord> rows = history.Page({}, 0, 10);
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &peak, 0);
  // No cell was held whole by SQLite: beside its page cache (2 MB), less than one of them.
  EXPECT_LT(peak, 3 * RatingHistory::kMaxValueBytes);
  ASSERT_EQ(Orders(rows), (std::vector<std::string>{"103", "102", "101"}));
  for (const std::string* cut : {&rows[1].reviewText, &rows[1].reason, &rows[1].buyerName}) {
    const std::string utf8 = LocalToUtf8(*cut);
    EXPECT_LE(utf8.size(), RatingHistory::kMaxCellBytes);
    EXPECT_GT(utf8.size(), RatingHistory::kMaxCellBytes - 3);
    EXPECT_EQ(Utf8ToLocal(utf8), *cut);  // whole characters only
  }
  EXPECT_EQ(LocalToUtf8(rows[1].buyerName).rfind("张三评评", 0), 0u);
  EXPECT_EQ(rows[0].reviewText, Utf8ToLocal("欢迎光临！"));

  HistoryFilter search;
  search.search = Utf8ToLocal("张三");
  EXPECT_EQ(Orders(history.Page(search, 0, 10)), (std::vector<std::string>{"103", "102", "101"}));
  EXPECT_EQ(history.Count(search), 3);
  search.search = "102";
  EXPECT_EQ(Orders(history.Page(search, 0, 10)), std::vector<std::string>{"102"});
  EXPECT_EQ(history.Count(search), 1);
  HistoryFilter failed;
  failed.result = RatingResult::kFailed;
  EXPECT_EQ(Orders(history.Page(failed, 0, 10)), std::vector<std::string>{"102"});
  EXPECT_EQ(Orders(history.Page({}, rows[0].id, 1)), std::vector<std::string>{"102"});
  int all = 0;
  history.ForEach({}, [&](const RatingRecord&) { return ++all > 0; });
  EXPECT_EQ(all, 3);
  const std::vector<DayCount> days = history.PostedPerDay("2026-12-30", 2);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].succeeded, 1);
  EXPECT_EQ(days[0].failed, 1);
  EXPECT_EQ(days[1].succeeded, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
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
  const int64_t id = history.Begin(Record("2"));
  EXPECT_GT(id, 0);
  EXPECT_TRUE(history.Problem().empty());
  // Its result, written while the file is locked again, fails with the reason the window shows.
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const Outcome locked = history.Finish(id, RatingResult::kSucceeded, {});
  EXPECT_FALSE(locked);
  EXPECT_NE(locked.Reason().find(Local(txt::kCauseLocked)), std::string::npos) << LocalToUtf8(locked.Reason());
  EXPECT_EQ(locked.Reason(), history.Problem());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(history.Finish(id, RatingResult::kSucceeded, {}));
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
    static_cast<void>(own.Use(dir.path(), Utf8ToLocal("星河小铺")));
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
  EXPECT_TRUE(later.Use(dir.path(), Utf8ToLocal("星河小铺")));  // read, not written
  EXPECT_EQ(later.Begin(Record("2")), -1);
  EXPECT_NE(later.Problem().find(Local(txt::kCauseNewerVersion)), std::string::npos);
  EXPECT_EQ(Orders(later.Page({}, 0, 10)), std::vector<std::string>{"1"});
  // Its search reads the texts, whatever index that version keeps.
  Alter(DbPath(),
        "DROP TABLE ratings_search; INSERT INTO ratings (time, account, order_no, buyer, list, score, review,"
        " source, result) VALUES ('2026-12-30 09:00:00', '', '3188000000000000002', '王小明', '', '1', '', '自动', '成功');");
  const struct {
    const char* search;
    std::vector<std::string> orders;
  } cases[] = {
      {"000002", {"3188000000000000002"}},
      {"王小明", {"3188000000000000002"}},
      {"张三", {"1"}},
      {"欢迎光临", {}},  // in the review only
  };
  for (const auto& c : cases) {
    HistoryFilter search;
    search.search = Utf8ToLocal(c.search);
    EXPECT_EQ(Orders(later.Page(search, 0, 10)), c.orders) << c.search;
    EXPECT_EQ(later.Count(search), static_cast<int64_t>(c.orders.size())) << c.search;
  }
}

TEST_F(RatingHistoryTest, AnAccountNameThatCannotNameAFileIsReportedNotWritten) {
  for (const char* nick : {"", "..", "a/b"}) {
    RatingHistory h;
    const Outcome opened = h.Use(dir.path(), nick);
    EXPECT_FALSE(opened) << nick;
    EXPECT_EQ(h.Begin(Record("1")), -1) << nick;
    EXPECT_FALSE(h.Problem().empty()) << nick;
    // The caller is told what the window shows.
    EXPECT_EQ(opened.Reason(), h.Problem()) << nick;
    EXPECT_FALSE(h.Finish(1, RatingResult::kSucceeded, {})) << nick;
  }
  EXPECT_TRUE(dir.Entries().empty());
}

std::string Fixture(const char* name) { return TempDir::Read(std::string(ROVANTA_HISTORY_FIXTURES) + "/" + name); }

// What the window and the exports show of each row: the rule and the text sent, after the order.
std::vector<std::string> RulesAndTexts(const std::vector<RatingRecord>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.orderNumber + "|" + LocalToUtf8(r.rule) + "|" + LocalToUtf8(r.sentText));
  return out;
}

TEST_F(RatingHistoryTest, AFileOfTheVersionBeforeTheRulesIsMigratedAndItsRowsGetWhatCanBeKnown) {
  Alter(DbPath(), Fixture("history_v2.sql"));
  ASSERT_TRUE(Use()) << LocalToUtf8(history.Problem());
  EXPECT_EQ(AsideName(), "");
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), std::to_string(RatingHistory::kSchemaVersion));
  // A double-click's and a batch's rule follow from the source; the threshold of an automatic
  // rating of then is not known. What each posted was its review text.
  EXPECT_EQ(RulesAndTexts(history.Page({}, 0, 10)),
            (std::vector<std::string>{"3188000000000011111|批量|互相的！", "3188000000000067890||欢迎光临！",
                                      "3188000000000012345|手动|欢迎光临！"}));
  RatingRecord held = Record("3188000000000099999", "2026-12-30 09:00:00", RatingSource::kAuto);
  held.score.clear();
  held.reviewText.clear();
  ASSERT_TRUE(history.RecordUnrated(held));
  RatingRecord automatic = Record("3188000000000012399", "2026-12-30 10:00:00", RatingSource::kAuto);
  automatic.rule = RuleOf(RatingSource::kAuto, 5);
  automatic.sentText = automatic.reviewText;
  ASSERT_GT(history.Begin(automatic), 0);
  const std::vector<std::string> rules = [&] {
    std::vector<std::string> out;
    for (const std::string& r : history.Rules()) out.push_back(LocalToUtf8(r));
    return out;
  }();
  EXPECT_EQ(rules, (std::vector<std::string>{"手动", "批量", "到期前 5 天", "保留"}));
  const struct {
    const char* rule;
    std::vector<std::string> orders;
  } cases[] = {
      {"手动", {"3188000000000012345"}},
      {"保留", {"3188000000000099999"}},
      {"到期前 5 天", {"3188000000000012399"}},
      {"到期前 3 天", {}},
  };
  for (const auto& c : cases) {
    HistoryFilter f;
    f.rule = Utf8ToLocal(c.rule);
    EXPECT_EQ(Orders(history.Page(f, 0, 10)), c.orders) << c.rule;
    EXPECT_EQ(history.Count(f), static_cast<int64_t>(c.orders.size())) << c.rule;
  }
  HistoryFilter unrated;
  unrated.result = RatingResult::kNotRated;
  const std::vector<RatingRecord> closed = history.Page(unrated, 0, 10);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(RulesAndTexts(closed), std::vector<std::string>{"3188000000000099999|保留|"});
  // The search index came along: an old row and a new one found by part of their numbers.
  HistoryFilter search;
  search.search = "000012";
  EXPECT_EQ(Orders(history.Page(search, 0, 10)), (std::vector<std::string>{"3188000000000012399", "3188000000000012345"}));
  // Opened again, the migrated file is one of ours as it stands.
  history.Close();
  ASSERT_TRUE(Use());
  EXPECT_EQ(AsideName(), "");
  EXPECT_EQ(history.Count({}), 5);
}

// A file of the version before the blocks of rows gets them from its migration, before any
// search: each block's rows, its last id and the beginnings its texts share, cut to whole
// characters (三丰 and 三乙 share a byte of their last character).
TEST_F(RatingHistoryTest, AFileOfTheVersionBeforeTheBlocksGetsThemBuiltAndItsSearchesFindWhatAScanFinds) {
  Alter(DbPath(), Fixture("history_v3.sql"));
  ASSERT_TRUE(Use()) << LocalToUtf8(history.Problem());
  EXPECT_EQ(AsideName(), "");
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), std::to_string(RatingHistory::kSchemaVersion));
  const std::string blocks =
      "SELECT group_concat(block || '|' || rows || '|' || last_id || '|' || order_no || '|' || buyer, ',')"
      " FROM (SELECT * FROM ratings_blocks ORDER BY block)";
  EXPECT_EQ(SqlValue(DbPath(), blocks), "0|3|3|31880000000000|,1|2|1031|319900000000000000|张三");
  RatingRecord added = Record("3199000000000000103");
  added.buyerName = Utf8ToLocal("张三丰");
  ASSERT_EQ(history.Begin(added), 1032);
  EXPECT_EQ(SqlValue(DbPath(), blocks), "0|3|3|31880000000000|,1|3|1032|3199000000000000|张三");
  const auto expectAsScanned = [&](const char* when) {
    for (const char* text : {"31880", "3199000", "000000000000", "张三", "张三丰", "67890", "李四"}) {
      HistoryFilter filter;
      filter.search = Utf8ToLocal(text);
      const std::vector<int64_t> expected = ScannedIds(DbPath(), text);
      EXPECT_EQ(Ids(history.Page(filter, 0, 10)), expected) << when << ": " << text;
      EXPECT_EQ(history.Count(filter), static_cast<int64_t>(expected.size())) << when << ": " << text;
    }
  };
  expectAsScanned("migrated");
  // Opened again, the migrated file is one of ours as it stands.
  history.Close();
  ASSERT_TRUE(Use());
  EXPECT_EQ(AsideName(), "");
  expectAsScanned("opened again");
}

// Rows another program removes or adds while this one has the file closed are counted as a scan
// counts them, for texts most rows hold; each change is made to the file as the last one left it.
TEST_F(RatingHistoryTest, RowsRemovedOrAddedWhileTheFileWasClosedAreCountedAsAScanCountsThem) {
  ASSERT_TRUE(Use());
  RatingRecord first = Record("3188000000000000000");
  ASSERT_GT(history.Begin(first), 0);
  Alter(DbPath(),
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3199)"
        " INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
        " SELECT '2026-12-30 08:00:00', '星河小铺', CAST(3188000000000000000 + i AS TEXT),"
        " CASE WHEN i >= 2048 THEN '买家们' ELSE '李四' END, '超级列表1', '1', '', '双击', '成功' FROM n;"
        "INSERT INTO ratings_search (rowid, order_no, buyer) SELECT id, order_no, buyer FROM ratings WHERE id > 1");
  const char* const texts[] = {"31880", "买家们", "3188000000000002"};
  const auto expectCountsAsScanned = [&](const std::string& after) {
    for (const char* text : texts) {
      HistoryFilter filter;
      filter.search = Utf8ToLocal(text);
      EXPECT_EQ(history.Count(filter), static_cast<int64_t>(ScannedIds(DbPath(), text).size())) << after << ": " << text;
    }
  };
  expectCountsAsScanned("rows added while open");
  const struct {
    const char* change;
    const char* sql;
  } changes[] = {
      {"a row removed", "DELETE FROM ratings WHERE id = 1500"},
      {"the last row removed", "DELETE FROM ratings WHERE id = (SELECT max(id) FROM ratings)"},
      {"a row added",
       "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
       " VALUES ('2026-12-30 09:00:00', '星河小铺', '99', '买家们', '', '1', '', '双击', '成功')"},
      {"a row removed and one added",
       "DELETE FROM ratings WHERE id = 10;"
       "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
       " VALUES ('2026-12-30 10:00:00', '星河小铺', '98', 'x', '', '1', '', '双击', '成功')"},
  };
  for (const auto& c : changes) {
    history.Close();
    Alter(DbPath(), c.sql);
    ASSERT_TRUE(Use());
    expectCountsAsScanned(c.change);
  }
}

TEST_F(RatingHistoryTest, AFileOfALaterSchemaShowsItsRulesButIsNotWritten) {
  Alter(DbPath(), Fixture("history_later.sql"));
  ASSERT_TRUE(Use());
  EXPECT_NE(history.Problem().find(Local(txt::kCauseNewerVersion)), std::string::npos);
  EXPECT_EQ(RulesAndTexts(history.Page({}, 0, 10)),
            (std::vector<std::string>{"3188000000000000002|保留|", "3188000000000000001|到期前 5 天|张三，欢迎光临！"}));
  HistoryFilter held;
  held.rule = Local(txt::kRuleHeld);
  EXPECT_EQ(Orders(history.Page(held, 0, 10)), std::vector<std::string>{"3188000000000000002"});
  EXPECT_EQ(history.Page(held, 0, 10).front().result, RatingResult::kNotRated);
  HistoryFilter common;
  common.search = "31880";
  EXPECT_EQ(history.Count(common), 2);
  EXPECT_EQ(history.Begin(Record("3")), -1);
  const Outcome unrated = history.RecordUnrated(Record("4"));
  EXPECT_FALSE(unrated);
  EXPECT_EQ(unrated.Reason(), history.Problem());
  EXPECT_FALSE(history.Finish(1, RatingResult::kFailed, {}));
  history.Close();
  EXPECT_EQ(SqlValue(DbPath(), "PRAGMA user_version"), "5");
  EXPECT_EQ(SqlValue(DbPath(), "SELECT group_concat(id || result, ',') FROM ratings"), "1成功,2未评价");
  EXPECT_EQ(AsideName(), "");
}

}  // namespace
}  // namespace rovanta
