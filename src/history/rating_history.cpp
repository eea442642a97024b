#include "history/rating_history.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "history/history_texts.h"
#include "history/sqlite_statement.h"
#include "platform/account_file_names.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

int Primary(int rc) { return rc & 0xff; }

bool IsCorrupt(int rc) { return Primary(rc) == SQLITE_CORRUPT || Primary(rc) == SQLITE_NOTADB; }

std::string_view CauseOf(int rc) {
  switch (Primary(rc)) {
    case SQLITE_CANTOPEN: return txt::kCauseCannotOpen;
    case SQLITE_READONLY: return txt::kCauseReadOnly;
    case SQLITE_FULL: return txt::kCauseDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return txt::kCauseLocked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return txt::kCauseCorrupt;
    case SQLITE_PERM:
    case SQLITE_AUTH: return txt::kCauseNoPermission;
    case SQLITE_IOERR: return txt::kCauseIo;
    default: return txt::kCauseOther;
  }
}

// The cause in words for the seller, SQLite's own message after it for the maintainer.
std::string Describe(sqlite3* db, int rc) {
  std::string text = Local(CauseOf(rc));
  std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db && sqlite3_system_errno(db) != 0) {
    // The system's own reason (a read-only directory, a full disk) says more than SQLite's.
    detail += ": ";
    detail += std::strerror(sqlite3_system_errno(db));
  }
  return text + "\xA3\xA8" + Utf8ToLocal(detail) + "\xA3\xA9";  // full-width parentheses
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Each step brings the schema from version i to i + 1, inside one transaction with the new
// user_version, so that an interrupted migration leaves the old version whole.
constexpr const char* kMigrations[] = {
    "CREATE TABLE ratings ("
    " id INTEGER PRIMARY KEY,"
    " time TEXT NOT NULL,"
    " account TEXT NOT NULL,"
    " order_no TEXT NOT NULL,"
    " buyer TEXT NOT NULL,"
    " list TEXT NOT NULL,"
    " score TEXT NOT NULL,"
    " review TEXT NOT NULL,"
    " source TEXT NOT NULL,"
    " result TEXT NOT NULL,"
    " reason TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX ratings_time ON ratings(time);",
};
static_assert(std::size(kMigrations) == RatingHistory::kSchemaVersion);

std::string AsideName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + std::string(txt::kHistoryAsideInfix) + stamp;
  std::string name = base;
  for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n) {
    // Past the counter the name the account's names were measured for: none is free.
    if (n > kHistoryAsideCounterMax) return {};
    name = base + "-" + std::to_string(n);
  }
  return name;
}

}  // namespace

std::string_view SourceWord(RatingSource source) {
  switch (source) {
    case RatingSource::kDoubleClick: return txt::kSourceDoubleClick;
    case RatingSource::kBatch: return txt::kSourceBatch;
    case RatingSource::kAuto: return txt::kSourceAuto;
  }
  return {};
}

std::string_view ResultWord(RatingResult result) {
  switch (result) {
    case RatingResult::kUnknown: return txt::kResultUnknown;
    case RatingResult::kSucceeded: return txt::kResultSucceeded;
    case RatingResult::kFailed: return txt::kResultFailed;
  }
  return {};
}

std::optional<RatingSource> SourceOfWord(std::string_view utf8) {
  for (RatingSource s : {RatingSource::kDoubleClick, RatingSource::kBatch, RatingSource::kAuto}) {
    if (SourceWord(s) == utf8) return s;
  }
  return std::nullopt;
}

std::optional<RatingResult> ResultOfWord(std::string_view utf8) {
  for (RatingResult r : {RatingResult::kUnknown, RatingResult::kSucceeded, RatingResult::kFailed}) {
    if (ResultWord(r) == utf8) return r;
  }
  return std::nullopt;
}

RatingHistory::~RatingHistory() { Close(); }

std::string RatingHistory::FileNameFor(std::string_view account) {
  return AccountFileName(account, AccountFile::kHistory);
}

bool RatingHistory::Use(std::string dir, std::string account) {
  if (db_ && dir == dir_ && account == account_) return true;
  Close();
  dir_ = std::move(dir);
  account_ = std::move(account);
  notice_.clear();
  problem_.clear();
  const bool ok = OpenFile();
  Notify();
  return ok;
}

void RatingHistory::Close() {
  if (!db_) return;
  // Every statement is finalised where it was made, so the close completes and checkpoints;
  // close_v2 would still free the connection once a forgotten one went.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool RatingHistory::OpenFile() {
  newerSchema_ = false;
  const std::string name = FileNameFor(account_);
  if (dir_.empty() || name.empty()) {
    path_.clear();
    SetProblem(Local(dir_.empty() ? txt::kCauseCannotOpen : txt::kCauseNoAccount));
    return false;
  }
  path_ = JoinPath(dir_, name);
  return Connect() && Prepare();
}

bool RatingHistory::Connect() {
  // Made for the user alone before SQLite opens it; its journal files take the same mode.
  static_cast<void>(CreatePrivateFile(path_));
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    SetProblem(Describe(db_, rc));
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return true;
}

bool RatingHistory::Prepare() {
  // WAL: a committed row survives the process being killed at any moment, and a reader (the
  // history window) never blocks the writer. NORMAL: no fsync per rating; a power cut may lose
  // the last rows but never damages the file.
  int rc = Exec(db_, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=NORMAL");
  int version = 0;
  if (rc == SQLITE_OK) {
    SqliteStatement read(db_, "PRAGMA user_version");
    rc = read.Step() == SQLITE_ROW ? SQLITE_OK : read.Code();
    if (rc == SQLITE_OK) version = static_cast<int>(read.Int(0));
  }
  if (rc == SQLITE_OK && version > kSchemaVersion) {
    // A later program's file: read it, write nothing into it.
    newerSchema_ = true;
    SetProblem(Local(txt::kCauseNewerVersion));
    return true;
  }
  for (int v = version; rc == SQLITE_OK && v < kSchemaVersion; ++v) {
    rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = Exec(db_, kMigrations[v]);
    if (rc == SQLITE_OK) rc = Exec(db_, ("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    if (rc != SQLITE_OK) Exec(db_, "ROLLBACK");
  }
  if (rc == SQLITE_OK) {
    ClearProblem();
    return true;
  }
  if (IsCorrupt(rc) && !recreating_) return MoveAsideAndRecreate();
  SetProblem(Describe(db_, rc));
  Close();
  return false;
}

bool RatingHistory::MoveAsideAndRecreate() {
  Close();
  const std::string aside = AsideName(path_);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    SetProblem(Local(txt::kCauseCorruptKept));
    return false;
  }
  // The journal files belong to the kept file; they go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (Exists(path_ + suffix)) std::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
  }
  const size_t slash = aside.rfind('/');
  notice_ = Local(txt::kHistoryKeptAsidePrefix) + Utf8ToLocal(aside.substr(slash == std::string::npos ? 0 : slash + 1));
  if (!Connect()) return false;
  // A fresh file found corrupt as well is a fault of the disk: reported, not moved again.
  recreating_ = true;
  const bool ok = Prepare();
  recreating_ = false;
  return ok;
}

void RatingHistory::SetProblem(std::string cause) {
  std::string text = Local(txt::kHistoryUnwritable) + cause;
  if (text == problem_) return;
  problem_ = std::move(text);
  Notify();
}

void RatingHistory::ClearProblem() {
  if (problem_.empty() || newerSchema_) return;
  problem_.clear();
  Notify();
}

bool RatingHistory::Failed(int rc) {
  if (IsCorrupt(rc) && !recreating_) {
    MoveAsideAndRecreate();
    return db_ != nullptr;
  }
  SetProblem(Describe(db_, rc));
  return false;
}

int64_t RatingHistory::Begin(const RatingRecord& r) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!db_ && !OpenFile()) return -1;
    if (newerSchema_) return -1;
    int rc = SQLITE_OK;
    {
      SqliteStatement insert(db_,
                             "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result)"
                             " VALUES (:time, :account, :order, :buyer, :list, :score, :review, :source, :result)");
      insert.Bind(":time", r.time);
      insert.Bind(":account", LocalToUtf8(r.account));
      insert.Bind(":order", LocalToUtf8(r.orderNumber));
      insert.Bind(":buyer", LocalToUtf8(r.buyerName));
      insert.Bind(":list", LocalToUtf8(r.list));
      insert.Bind(":score", LocalToUtf8(r.score));
      insert.Bind(":review", LocalToUtf8(r.reviewText));
      insert.Bind(":source", SourceWord(r.source));
      insert.Bind(":result", ResultWord(RatingResult::kUnknown));
      rc = insert.Step();
    }  // finalised before the file may be closed and kept aside
    if (rc == SQLITE_DONE) {
      ClearProblem();
      const int64_t id = sqlite3_last_insert_rowid(db_);
      Notify();
      return id;
    }
    if (!Failed(rc)) return -1;
  }
  return -1;
}

bool RatingHistory::Finish(int64_t id, RatingResult result, std::string_view reason) {
  if (id <= 0 || !db_ || newerSchema_) return false;
  int rc = SQLITE_OK;
  {
    SqliteStatement update(db_, "UPDATE ratings SET result = :result, reason = :reason WHERE id = :id");
    update.Bind(":result", ResultWord(result));
    update.Bind(":reason", LocalToUtf8(reason));
    update.Bind(":id", id);
    rc = update.Step();
  }
  if (rc != SQLITE_DONE) {
    // A file found corrupt now is kept aside; its row went with it, so nothing is retried.
    Failed(rc);
    return false;
  }
  ClearProblem();
  Notify();
  return sqlite3_changes(db_) == 1;
}

}  // namespace rovanta
