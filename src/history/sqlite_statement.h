#pragma once
// One prepared SQLite statement, finalised when it goes; binds and reads UTF-8 texts.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rovanta {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // SQLITE_OK once prepared; after Step, its result.
  int Code() const { return rc_; }
  [[nodiscard]] bool Ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }

  void Bind(const char* name, std::string_view utf8) {
    if (const int i = sqlite3_bind_parameter_index(stmt_, name); i > 0) {
      sqlite3_bind_text(stmt_, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
  }
  void Bind(const char* name, int64_t value) {
    if (const int i = sqlite3_bind_parameter_index(stmt_, name); i > 0) sqlite3_bind_int64(stmt_, i, value);
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  [[nodiscard]] int Step() {
    rc_ = Ok() || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE ? sqlite3_step(stmt_) : rc_;
    return rc_;
  }

  [[nodiscard]] std::string Text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  [[nodiscard]] int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

}  // namespace rovanta
