#include "history/rating_history.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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
// user_version, so that an interrupted migration leaves the old version whole. The schema a
// file must have at each version is what these steps make of an empty database.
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
    // The search: every substring of three characters or more of an order number or a buyer
    // name, case as typed (as instr compares). Contentless: the rows hold the texts, the index
    // only their ids; Begin writes both in one transaction. The two filters get an index each,
  // in which a page comes newest first unsorted, and one together for counting both.
    "CREATE VIRTUAL TABLE ratings_search USING fts5(order_no, buyer, content='',"
    " tokenize='trigram case_sensitive 1');"
    "INSERT INTO ratings_search (rowid, order_no, buyer) SELECT id, order_no, buyer FROM ratings;"
    "CREATE INDEX ratings_result ON ratings(result);"
    "CREATE INDEX ratings_source ON ratings(source);"
    "CREATE INDEX ratings_result_source ON ratings(result, source);",
    // The rule that made the tool rate and the text it posted. Rows of before knew only their
    // source: a double-click's and a batch's rule follow from it (the words are written out, as
    // the step must do the same for every file whatever the texts become), the auto-rater's
    // threshold of then is not known; what they posted was their review text.
    "ALTER TABLE ratings ADD COLUMN rule TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE ratings ADD COLUMN sent TEXT NOT NULL DEFAULT '';"
    "UPDATE ratings SET sent = review,"
    " rule = CASE source WHEN '双击' THEN '手动' WHEN '批量' THEN '批量' ELSE '' END;"
    "CREATE INDEX ratings_rule ON ratings(rule);",
    // The rows in blocks by id, each with its row count, its last id and the beginnings all its
    // order numbers and all its buyer names share. SQL has no aggregate for a shared beginning:
    // the step's own code fills the table from the rows (FillBlocks).
    "CREATE TABLE ratings_blocks ("
    " block INTEGER PRIMARY KEY,"
    " rows INTEGER NOT NULL,"
    " last_id INTEGER NOT NULL,"
    " order_no TEXT NOT NULL,"
    " buyer TEXT NOT NULL);",
};
static_assert(std::size(kMigrations) == RatingHistory::kSchemaVersion);
constexpr int kBlocksMadeAt = 3;  // the step that makes the blocks table

// A shared beginning longer than any order number or name is kept no longer: a text that long
// is no text most rows hold.
constexpr size_t kSharedBytes = 64;

// What `shared` and `value` begin with alike, cut back to whole characters.
void KeepShared(std::string& shared, std::string_view value) {
  size_t end = static_cast<size_t>(
      std::mismatch(shared.begin(), shared.end(), value.begin(), value.end()).first - shared.begin());
  while (end > 0 && end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  shared.resize(end);
}

std::string FirstShared(std::string_view value) {
  std::string shared(value.substr(0, kSharedBytes));
  KeepShared(shared, value);
  return shared;
}

struct Block {
  int64_t block = 0;
  int64_t rows = 0;
  int64_t lastId = 0;
  std::string order;  // UTF-8
  std::string buyer;
};

int WriteBlock(sqlite3* db, const Block& b) {
  SqliteStatement q(db,
                    "INSERT OR REPLACE INTO ratings_blocks (block, rows, last_id, order_no, buyer)"
                    " VALUES (:block, :rows, :last, :order, :buyer)");
  q.Bind(":block", b.block);
  q.Bind(":rows", b.rows);
  q.Bind(":last", b.lastId);
  q.Bind(":order", b.order);
  q.Bind(":buyer", b.buyer);
  return q.Step() == SQLITE_DONE ? SQLITE_OK : q.Code();
}

// The blocks table made afresh from the rows, inside the caller's transaction. Read straight
// from SQLite's own copies of the texts: this is every row.
int FillBlocks(sqlite3* db) {
  int rc = Exec(db, "DELETE FROM ratings_blocks");
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* q = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT id, order_no, buyer FROM ratings ORDER BY id", -1, &q, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(q);
  const auto text = [&q](int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(q, column))) : std::string_view();
  };
  Block b;
  for (; rc == SQLITE_ROW; rc = sqlite3_step(q)) {
    const int64_t id = sqlite3_column_int64(q, 0);
    const std::string_view order = text(1), buyer = text(2);
    if (b.rows > 0 && id >> RatingHistory::kBlockShift != b.block) {
      if (const int w = WriteBlock(db, b); w != SQLITE_OK) {
        rc = w;
        break;
      }
      b = Block();
    }
    if (b.rows == 0) {
      b.block = id >> RatingHistory::kBlockShift;
      b.order = FirstShared(order);
      b.buyer = FirstShared(buyer);
    }
    KeepShared(b.order, order);
    KeepShared(b.buyer, buyer);
    b.lastId = id;
    ++b.rows;
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) return rc;
  return b.rows > 0 ? WriteBlock(db, b) : SQLITE_OK;
}

// The row `id` just written, added to its block.
int AddToBlock(sqlite3* db, int64_t id, std::string_view order, std::string_view buyer) {
  Block b;
  b.block = id >> RatingHistory::kBlockShift;
  {
    SqliteStatement q(db, "SELECT rows, last_id, order_no, buyer FROM ratings_blocks WHERE block = :block");
    q.Bind(":block", b.block);
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
      b.rows = q.Int(0);
      b.lastId = q.Int(1);
      b.order = q.Text(2);
      b.buyer = q.Text(3);
    } else if (rc != SQLITE_DONE) {
      return rc;
    }
  }
  if (b.rows == 0) {
    b.order = FirstShared(order);
    b.buyer = FirstShared(buyer);
  }
  KeepShared(b.order, order);
  KeepShared(b.buyer, buyer);
  ++b.rows;
  b.lastId = std::max(b.lastId, id);
  return WriteBlock(db, b);
}

int MigrateStep(sqlite3* db, int from) {
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = Exec(db, kMigrations[from]);
  if (rc == SQLITE_OK && from == kBlocksMadeAt) {
    rc = FillBlocks(db);
    // A value too long to read whole leaves the table empty: the counts check it against the
    // rows and go through the rows instead.
    if (Primary(rc) == SQLITE_TOOBIG) rc = Exec(db, "DELETE FROM ratings_blocks");
  }
  if (rc == SQLITE_OK) rc = Exec(db, ("PRAGMA user_version=" + std::to_string(from + 1)).c_str());
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}

// Every object of the file as one line each, in a fixed order; nothing when it cannot be read.
std::optional<std::vector<std::string>> SchemaOf(sqlite3* db, int* rc) {
  SqliteStatement q(db, "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema ORDER BY type, name");
  std::vector<std::string> objects;
  while (q.Step() == SQLITE_ROW) objects.push_back(q.Text(0) + '\n' + q.Text(1) + '\n' + q.Text(2) + '\n' + q.Text(3));
  *rc = q.Code() == SQLITE_DONE ? SQLITE_OK : q.Code();
  if (*rc != SQLITE_OK) return std::nullopt;
  return objects;
}

// The schema this program gives a file at `version`: the migrations run on an empty database.
const std::vector<std::string>& ExpectedSchema(int version) {
  static const std::vector<std::vector<std::string>> schemas = [] {
    std::vector<std::vector<std::string>> out(1);  // version 0: an empty file
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    int rc = SQLITE_OK;
    for (int v = 0; v < RatingHistory::kSchemaVersion && MigrateStep(db, v) == SQLITE_OK; ++v) {
      out.push_back(SchemaOf(db, &rc).value_or(std::vector<std::string>{}));
    }
    sqlite3_close(db);
    return out;
  }();
  return schemas[static_cast<size_t>(version)];
}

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
    case RatingResult::kNotRated: return txt::kResultNotRated;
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
  for (RatingResult r : {RatingResult::kUnknown, RatingResult::kSucceeded, RatingResult::kFailed, RatingResult::kNotRated}) {
    if (ResultWord(r) == utf8) return r;
  }
  return std::nullopt;
}

std::string RuleOf(RatingSource source, int autoRateDays) {
  switch (source) {
    case RatingSource::kDoubleClick: return Local(txt::kRuleManual);
    case RatingSource::kBatch: return Local(txt::kRuleBatch);
    case RatingSource::kAuto: break;
  }
  return Local(txt::kRuleBeforeDeadlinePrefix) + std::to_string(autoRateDays) + Local(txt::kRuleBeforeDeadlineSuffix);
}

RatingHistory::~RatingHistory() { Close(); }

std::string RatingHistory::FileNameFor(std::string_view account) {
  return AccountFileName(account, AccountFile::kHistory);
}

Outcome RatingHistory::Use(std::string dir, std::string account) {
  if (db_ && dir == dir_ && account == account_) return Outcome::Done();
  Close();
  dir_ = std::move(dir);
  account_ = std::move(account);
  notice_.clear();
  problem_.clear();
  const bool ok = OpenFile();
  Notify();
  return ok ? Outcome::Done() : Outcome::Failed(problem_);
}

void RatingHistory::Close() {
  if (!db_) return;
  // Every statement is finalised where it was made, so the close completes and checkpoints;
  // close_v2 would still free the connection once a forgotten one went.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  blocksVersion_ = -1;
  blocksChecked_ = false;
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
  // The file may come from anyone who can write the directory: none of its own SQL runs (no
  // triggers, no views, no functions called from its schema), it cannot be made corrupt through
  // this connection, and no value is read whole past a length no rating comes near.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  return true;
}

bool RatingHistory::Prepare() {
  int version = 0;
  int rc = SQLITE_OK;
  {
    SqliteStatement read(db_, "PRAGMA user_version");
    rc = read.Step() == SQLITE_ROW ? SQLITE_OK : read.Code();
    if (rc == SQLITE_OK) version = static_cast<int>(read.Int(0));
  }
  if (rc == SQLITE_OK && version > kSchemaVersion) {
    // A later program's file: read it, write nothing into it.
    newerSchema_ = true;
    Exec(db_, "PRAGMA query_only=1");
    SetProblem(Local(txt::kCauseNewerVersion));
    return true;
  }
  if (rc == SQLITE_OK) {
    // Only a file exactly as one of our versions left it is used; anything else in it (a
    // trigger, a view in the table's place, another column) makes it a file of someone else's.
    const std::optional<std::vector<std::string>> schema = SchemaOf(db_, &rc);
    if (schema && (version < 0 || *schema != ExpectedSchema(version))) rc = SQLITE_NOTADB;
    if (Primary(rc) == SQLITE_TOOBIG) rc = SQLITE_NOTADB;  // a schema no program of ours wrote
  }
  // WAL: a committed row survives the process being killed at any moment, and a reader (the
  // history window) never blocks the writer. FULL: every commit reaches the disk before it
  // returns, so the row written before a post survives a power cut too; an fsync is little
  // beside the post's round trip.
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL");
  for (int v = version; rc == SQLITE_OK && v < kSchemaVersion; ++v) rc = MigrateStep(db_, v);
  if (Primary(rc) == SQLITE_TOOBIG) rc = SQLITE_NOTADB;  // a value no program of ours wrote
  if (rc == SQLITE_OK) {
    // The blocks as this connection found them: a write by any other from now on is seen.
    SqliteStatement q(db_, "PRAGMA data_version");
    blocksVersion_ = q.Step() == SQLITE_ROW ? q.Int(0) : -1;
    blocksChecked_ = false;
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

int64_t RatingHistory::Begin(const RatingRecord& r) { return Insert(r, RatingResult::kUnknown); }

Outcome RatingHistory::RecordUnrated(const RatingRecord& record) {
  RatingRecord held = record;
  held.rule = Local(txt::kRuleHeld);
  held.sentText.clear();
  if (Insert(held, RatingResult::kNotRated) > 0) return Outcome::Done();
  return problem_.empty() ? Outcome::Failed(ENOENT) : Outcome::Failed(problem_);
}

int64_t RatingHistory::Insert(const RatingRecord& r, RatingResult result) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!db_ && !OpenFile()) return -1;
    if (newerSchema_) return -1;
    int64_t id = -1;
    const std::string order = LocalToUtf8(r.orderNumber);
    const std::string buyer = LocalToUtf8(r.buyerName);
    // The row, its search entry and its block together, or none of them.
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
      SqliteStatement insert(db_,
                             "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result,"
                             " rule, sent) VALUES (:time, :account, :order, :buyer, :list, :score, :review, :source,"
                             " :result, :rule, :sent)");
      insert.Bind(":time", r.time);
      insert.Bind(":account", LocalToUtf8(r.account));
      insert.Bind(":order", order);
      insert.Bind(":buyer", buyer);
      insert.Bind(":list", LocalToUtf8(r.list));
      insert.Bind(":score", LocalToUtf8(r.score));
      insert.Bind(":review", LocalToUtf8(r.reviewText));
      insert.Bind(":source", SourceWord(r.source));
      insert.Bind(":result", ResultWord(result));
      insert.Bind(":rule", LocalToUtf8(r.rule));
      insert.Bind(":sent", LocalToUtf8(r.sentText));
      rc = insert.Step() == SQLITE_DONE ? SQLITE_OK : insert.Code();
    }  // each statement finalised before the file may be closed and kept aside
    if (rc == SQLITE_OK) {
      id = sqlite3_last_insert_rowid(db_);
      SqliteStatement index(db_, "INSERT INTO ratings_search (rowid, order_no, buyer) VALUES (:id, :order, :buyer)");
      index.Bind(":id", id);
      index.Bind(":order", order);
      index.Bind(":buyer", buyer);
      rc = index.Step() == SQLITE_DONE ? SQLITE_OK : index.Code();
    }
    if (rc == SQLITE_OK) rc = AddToBlock(db_, id, order, buyer);
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    if (rc == SQLITE_OK) {
      ClearProblem();
      Notify();
      return id;
    }
    if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
    if (!Failed(rc)) return -1;
  }
  return -1;
}

Outcome RatingHistory::Finish(int64_t id, RatingResult result, std::string_view reason) {
  // Without a problem to tell, the row is not there (its file was kept aside with it).
  const auto refused = [this] { return problem_.empty() ? Outcome::Failed(ENOENT) : Outcome::Failed(problem_); };
  if (!db_ || newerSchema_) return refused();
  if (id <= 0) return Outcome::Failed(ENOENT);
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
    return refused();
  }
  ClearProblem();
  Notify();
  return sqlite3_changes(db_) == 1 ? Outcome::Done() : Outcome::Failed(ENOENT);
}

bool RatingHistory::RebuildBlocks() const {
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = FillBlocks(db_);
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
  return rc == SQLITE_OK;
}

std::vector<std::string> RatingHistory::Rules() const {
  std::vector<std::string> rules;
  if (!db_) return rules;
  {
    // A value no rule comes near is none of ours: left out, as are rules past the thousandth.
    SqliteStatement q(db_,
                      "SELECT DISTINCT rule FROM ratings WHERE rule <> '' AND length(CAST(rule AS BLOB)) <= :max"
                      " LIMIT 1000");
    q.Bind(":max", static_cast<int64_t>(kMaxCellBytes));
    while (q.Step() == SQLITE_ROW) rules.push_back(q.Text(0));
  }
  // 手动, 批量, the auto-rater's thresholds from the nearest deadline on, 保留, then the rest.
  const auto rank = [](const std::string& utf8) -> std::pair<int64_t, std::string> {
    if (utf8 == txt::kRuleManual) return {0, {}};
    if (utf8 == txt::kRuleBatch) return {1, {}};
    const std::string_view prefix = txt::kRuleBeforeDeadlinePrefix, suffix = txt::kRuleBeforeDeadlineSuffix;
    if (utf8.size() > prefix.size() + suffix.size() && utf8.starts_with(prefix) && utf8.ends_with(suffix)) {
      const std::string digits = utf8.substr(prefix.size(), utf8.size() - prefix.size() - suffix.size());
      if (digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {2 + std::stoll(digits), {}};
      }
    }
    return {utf8 == txt::kRuleHeld ? INT64_MAX - 1 : INT64_MAX, utf8};
  };
  std::sort(rules.begin(), rules.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  for (std::string& r : rules) r = Utf8ToLocal(r);
  return rules;
}

}  // namespace rovanta
