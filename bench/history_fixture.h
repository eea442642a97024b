#pragma once
// A history of many ratings for the benchmarks, made quickly with SQLite itself in one
// transaction, in a directory on disk beside the build (as a program directory would be).
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "history/day_numbers.h"
#include "history/rating_history.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::bench {

inline const std::string& Nick() {
  static const std::string nick = Utf8ToLocal("星河小铺");
  return nick;
}

// `rows` ratings spread over the days up to 2026-12-30 (200 days, or a thousand ratings a day
// when that makes more), one in 17 failed, each in the search index as the program writes it and in its block.
inline void Fill(const std::string& dir, int rows) {
  const int days = std::max(200, rows / 1000);
  RatingHistory history;
  static_cast<void>(history.Use(dir, Nick()));
  const std::string path = history.Path();
  history.Close();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result, reason)"
                     " VALUES (?1, '星河小铺', ?2, '买家' || ?2, '超级列表框1', '1', '欢迎光临，好评！', ?3, ?4, ?5)",
                     -1, &st, nullptr);
  const char* sources[] = {"双击", "批量", "自动"};
  for (int i = 0; i < rows; ++i) {
    const std::string time = DayText(DayNumber(2026, 12, 30) - static_cast<int64_t>(i) * days / rows) + " 10:00:00";
    const std::string order = std::to_string(3188000000000000000LL + i);
    const bool failed = i % 17 == 0;
    sqlite3_bind_text(st, 1, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, order.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, sources[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, failed ? "失败" : "成功", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, failed ? "回复不是评价成功页面" : "", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "INSERT INTO ratings_search (rowid, order_no, buyer) SELECT id, order_no, buyer FROM ratings",
               nullptr, nullptr, nullptr);
  // The blocks of rows the counts read: made as the program makes them for a file of the version
  // before them, by opening it.
  sqlite3_exec(db, "DROP TABLE ratings_blocks; PRAGMA user_version = 3", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  static_cast<void>(history.Use(dir, Nick()));
  history.Close();
}

// A fresh directory for one benchmark.
inline std::string BenchDir(const char* name) {
  const std::string dir = std::string(test::kBinaryDir) + "/bench-history/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace rovanta::bench
