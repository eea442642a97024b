// The history's reads: pages of rows for the window, every row for the export, counts per day
// for the chart. Reads never change Problem(): the window shows what there is. Every cell comes
// back cut to kMaxCellBytes; a row holding a value SQLite will not read whole is read through
// its cells' first bytes instead.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <map>
#include <string_view>

#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "history/rating_history.h"
#include "history/sqlite_statement.h"
#include "text/charset.h"

namespace rovanta {

namespace {

// The stored columns in the order every read selects them, after the id.
constexpr const char* kColumns[] = {"time",   "account", "order_no", "buyer",  "list", "score",
                                    "review", "source",  "result",   "reason", "rule", "sent"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// A cell longer than any value a rating has, cut to kMaxCellBytes at a character's start.
std::string Cut(std::string utf8) {
  if (utf8.size() <= RatingHistory::kMaxCellBytes) return utf8;
  size_t end = RatingHistory::kMaxCellBytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  utf8.resize(end);
  return utf8;
}

// The stored (UTF-8) cells of one row, as selected.
struct StoredRow {
  int64_t id = 0;
  std::array<std::string, kColumnCount> cells;
  const std::string& operator[](const char* column) const {
    for (int c = 0; c < kColumnCount; ++c) {
      if (std::string_view(kColumns[c]) == column) return cells[static_cast<size_t>(c)];
    }
    return cells[0];
  }
};

RatingRecord RecordOf(const StoredRow& row, bool local) {
  const auto text = [local](const std::string& utf8) { return local ? Utf8ToLocal(utf8) : utf8; };
  RatingRecord r;
  r.id = row.id;
  r.time = row["time"];
  r.account = text(row["account"]);
  r.orderNumber = text(row["order_no"]);
  r.buyerName = text(row["buyer"]);
  r.list = text(row["list"]);
  r.score = text(row["score"]);
  r.reviewText = text(row["review"]);
  r.source = SourceOfWord(row["source"]).value_or(RatingSource::kDoubleClick);
  r.result = ResultOfWord(row["result"]).value_or(RatingResult::kUnknown);
  r.reason = text(row["reason"]);
  r.rule = text(row["rule"]);
  r.sentText = text(row["sent"]);
  return r;
}

// " 99" sorts after every time of the day and before the next day.
std::string EndOfDay(const std::string& day) { return day + " 99"; }

// Searches this long or longer go through the search index (its entries are runs of three
// characters); shorter ones are read through the table.
constexpr size_t kIndexedSearchChars = 3;

size_t CharactersOf(const std::string& utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The runs of three characters the index is asked for, for a search text: the first of every
// three and the last, each quoted as a phrase of the index's query language. A row holding the
// text holds each of them (not necessarily side by side: the rows found are tested with instr).
std::vector<std::string> RunsOf(const std::string& utf8) {
  std::vector<std::string> chars;
  for (char c : utf8) {
    if (chars.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80) chars.emplace_back();
    chars.back() += c;
  }
  std::vector<std::string> runs;
  const auto add = [&](size_t at) {
    std::string run = "\"";
    for (size_t i = at; i < at + kIndexedSearchChars; ++i) run += chars[i] == "\"" ? std::string("\"\"") : chars[i];
    run += "\"";
    if (std::find(runs.begin(), runs.end(), run) == runs.end()) runs.push_back(std::move(run));
  };
  for (size_t at = 0; at + kIndexedSearchChars <= chars.size(); at += kIndexedSearchChars) add(at);
  if (chars.size() >= kIndexedSearchChars) add(chars.size() - kIndexedSearchChars);
  return runs;
}

// Whether most of the newest rows hold the text (the digits every order number starts with).
// Then reading the table newest first fills a page after little more than a page of rows, and
// its count costs less read off the table than through the index, which would name nearly
// every row to be joined and tested.
bool MostNewestRowsHold(sqlite3* db, const std::string& utf8) {
  SqliteStatement q(db,
                    "SELECT count(*), coalesce(sum(instr(order_no, :search) > 0 OR instr(buyer, :search) > 0), 0)"
                    " FROM (SELECT order_no, buyer FROM ratings ORDER BY id DESC LIMIT 1000)");
  q.Bind(":search", utf8);
  return q.Step() == SQLITE_ROW && q.Int(0) > 0 && 2 * q.Int(1) >= q.Int(0);
}

// What the index is asked for: the search text's runs that few rows hold, or all of them when
// every one is common. A run in most rows costs much to go through and narrows little; each run
// is counted no further than that bound. Nothing when every run is common and most of the
// newest rows hold the text: the table serves it better.
std::string IndexQuery(sqlite3* db, const std::string& utf8) {
  const std::vector<std::string> runs = RunsOf(utf8);
  int64_t common = 8;
  {
    SqliteStatement last(db, "SELECT max(id) FROM ratings");
    if (last.Step() == SQLITE_ROW) common = std::max<int64_t>(common, last.Int(0) / 64);
  }
  std::string query, all;
  for (const std::string& run : runs) {
    all += (all.empty() ? "" : " AND ") + run;
    SqliteStatement probe(db, "SELECT count(*) FROM (SELECT rowid FROM ratings_search WHERE ratings_search MATCH :run LIMIT :n)");
    probe.Bind(":run", run);
    probe.Bind(":n", common);
    if (probe.Step() == SQLITE_ROW && probe.Int(0) < common) query += (query.empty() ? "" : " AND ") + run;
  }
  if (!query.empty()) return query;
  return MostNewestRowsHold(db, utf8) ? std::string() : all;
}

// The rows of `filter` with an id below `beforeId` (0: no bound), as SQL and its parameters:
// `from` + `where` + `order`, every column named with its table.
struct FilterSql {
  std::string from = " FROM ratings";
  std::string where;
  std::string order = " ORDER BY ratings.id DESC";
  std::string search;  // UTF-8
  std::string runs;    // what the index is asked for, when it is
  std::string rule;    // UTF-8
  bool commonText = false;  // a text for the index that the table serves better
  bool searchOnly = false;  // nothing but the search narrows the rows
  void BindTo(SqliteStatement& q, const HistoryFilter& filter, int64_t beforeId) const {
    q.Bind(":search", search);
    q.Bind(":runs", runs);
    if (filter.result) q.Bind(":result", ResultWord(*filter.result));
    if (filter.source) q.Bind(":source", SourceWord(*filter.source));
    q.Bind(":rule", rule);
    q.Bind(":from", filter.fromDay);
    q.Bind(":to", EndOfDay(filter.toDay));
    q.Bind(":before", beforeId);
  }
};

// `db`: the file has this program's search index (a later version's file may not); nullptr:
// the search goes through the texts.
FilterSql SqlOf(const HistoryFilter& filter, int64_t beforeId, sqlite3* db) {
  FilterSql f;
  f.search = LocalToUtf8(filter.search);
  f.rule = LocalToUtf8(filter.rule);
  f.where = " WHERE 1";
  if (db && CharactersOf(f.search) >= kIndexedSearchChars) {
    f.runs = IndexQuery(db, f.search);
    f.commonText = f.runs.empty();
  }
  if (!f.runs.empty()) {
    // The index first, newest first, each row it names joined and tested: a page stops after
    // its rows, and a text found nowhere is known to be nowhere after a few index lookups.
    f.from = " FROM ratings_search CROSS JOIN ratings ON ratings.id = ratings_search.rowid";
    f.where += " AND ratings_search MATCH :runs";
    f.order = " ORDER BY ratings_search.rowid DESC";
    if (beforeId > 0) f.where += " AND ratings_search.rowid < :before";
  }
  if (!f.search.empty()) {
    f.where += " AND (instr(ratings.order_no, :search) > 0 OR instr(ratings.buyer, :search) > 0)";
  }
  const size_t searched = f.where.size();
  if (filter.result) f.where += " AND ratings.result = :result";
  if (filter.source) f.where += " AND ratings.source = :source";
  if (!f.rule.empty()) f.where += " AND ratings.rule = :rule";
  if (!filter.fromDay.empty()) f.where += " AND ratings.time >= :from";
  if (!filter.toDay.empty()) f.where += " AND ratings.time <= :to";
  if (beforeId > 0) f.where += " AND ratings.id < :before";
  f.searchOnly = f.where.size() == searched;
  return f;
}

// The same test in C++, on cells already cut, for the reads that cannot leave it to SQLite.
bool Matches(const HistoryFilter& filter, const FilterSql& sql, const StoredRow& row) {
  if (!sql.search.empty() && row["order_no"].find(sql.search) == std::string::npos &&
      row["buyer"].find(sql.search) == std::string::npos)
    return false;
  if (filter.result && row["result"] != ResultWord(*filter.result)) return false;
  if (filter.source && row["source"] != SourceWord(*filter.source)) return false;
  if (!sql.rule.empty() && row["rule"] != sql.rule) return false;
  if (!filter.fromDay.empty() && row["time"] < filter.fromDay) return false;
  if (!filter.toDay.empty() && row["time"] > EndOfDay(filter.toDay)) return false;
  return true;
}

// Reads cells through SQLite's incremental access, which reads only the bytes asked for: the
// way through a file holding a value too long to be read whole.
class PieceReader {
 public:
  explicit PieceReader(sqlite3* db) : db_(db) {}
  ~PieceReader() {
    for (sqlite3_blob* b : blobs_) sqlite3_blob_close(b);
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  StoredRow Read(int64_t id) {
    StoredRow row;
    row.id = id;
    for (int c = 0; c < kColumnCount; ++c) row.cells[static_cast<size_t>(c)] = Cell(c, id);
    return row;
  }

 private:
  std::string Cell(int column, int64_t id) {
    sqlite3_blob*& blob = blobs_[static_cast<size_t>(column)];
    // A handle whose move failed cannot move again; a value that is no text reads empty.
    if (blob && sqlite3_blob_reopen(blob, id) != SQLITE_OK) {
      sqlite3_blob_close(blob);
      blob = nullptr;
      return {};
    }
    if (!blob && sqlite3_blob_open(db_, "main", "ratings", kColumns[column], id, 0, &blob) != SQLITE_OK) {
      sqlite3_blob_close(blob);
      blob = nullptr;
      return {};
    }
    // One byte past the cut, so that a character cut there is seen as cut.
    const int n = std::min(sqlite3_blob_bytes(blob), static_cast<int>(RatingHistory::kMaxCellBytes) + 1);
    std::string bytes(static_cast<size_t>(n), '\0');
    if (sqlite3_blob_read(blob, bytes.data(), n, 0) != SQLITE_OK) return {};
    return Cut(std::move(bytes));
  }

  sqlite3* db_;
  std::array<sqlite3_blob*, kColumnCount> blobs_{};
};

std::string SelectColumns() {
  std::string sql = "SELECT ratings.id";
  for (const char* c : kColumns) sql.append(", ratings.").append(c);
  return sql;
}

}  // namespace

void RatingHistory::Query(const HistoryFilter& filter, int64_t beforeId, int limit,
                          const std::function<bool(const RatingRecord&)>& each, Texts texts) const {
  if (!db_) return;
  const FilterSql where = SqlOf(filter, beforeId, newerSchema_ ? nullptr : db_);
  std::string sql = SelectColumns() + where.from + where.where + where.order;
  if (limit > 0) sql += " LIMIT :limit";
  SqliteStatement q(db_, sql);
  where.BindTo(q, filter, beforeId);
  q.Bind(":limit", static_cast<int64_t>(limit));
  int64_t lastId = 0;
  int given = 0;
  while (q.Step() == SQLITE_ROW) {
    StoredRow row;
    row.id = lastId = q.Int(0);
    for (int c = 0; c < kColumnCount; ++c) row.cells[static_cast<size_t>(c)] = Cut(q.Text(c + 1));
    ++given;
    if (!each(RecordOf(row, texts == Texts::kLocal))) return;
  }
  if ((q.Code() & 0xff) != SQLITE_TOOBIG) return;
  // A value too long to read whole: the rest of the rows piece by piece, tested here.
  if (lastId == 0) lastId = beforeId;
  ReadPieceByPiece(
      filter, lastId, [&](const RatingRecord& r) { return (limit <= 0 || given++ < limit) && each(r); }, texts);
}

void RatingHistory::ReadPieceByPiece(const HistoryFilter& filter, int64_t beforeId,
                                     const std::function<bool(const RatingRecord&)>& each, Texts texts) const {
  const FilterSql where = SqlOf(filter, 0, nullptr);
  SqliteStatement ids(db_, "SELECT id FROM ratings WHERE id < :before ORDER BY id DESC");
  ids.Bind(":before", beforeId > 0 ? beforeId : INT64_MAX);
  PieceReader reader(db_);
  while (ids.Step() == SQLITE_ROW) {
    const StoredRow row = reader.Read(ids.Int(0));
    if (Matches(filter, where, row) && !each(RecordOf(row, texts == Texts::kLocal))) return;
  }
}

std::vector<RatingRecord> RatingHistory::Page(const HistoryFilter& filter, int64_t beforeId, int limit) const {
  std::vector<RatingRecord> rows;
  if (limit <= 0) return rows;
  rows.reserve(static_cast<size_t>(limit));
  Query(filter, beforeId, limit, [&rows](const RatingRecord& r) {
    rows.push_back(r);
    return true;
  });
  return rows;
}

void RatingHistory::ForEach(const HistoryFilter& filter, const std::function<bool(const RatingRecord&)>& each) const {
  Query(filter, 0, 0, each);
}

void RatingHistory::ForEachStored(const HistoryFilter& filter,
                                  const std::function<bool(const RatingRecord&)>& each) const {
  Query(filter, 0, 0, each, Texts::kStored);
}

int64_t RatingHistory::Count(const HistoryFilter& filter) const {
  if (!db_) return 0;
  const FilterSql where = SqlOf(filter, 0, newerSchema_ ? nullptr : db_);
  if (where.commonText && where.searchOnly) {
    if (const int64_t n = CountThroughBlocks(where.search); n >= 0) return n;
  }
  SqliteStatement q(db_, "SELECT count(*)" + where.from + where.where);
  where.BindTo(q, filter, 0);
  if (q.Step() == SQLITE_ROW) return q.Int(0);
  if ((q.Code() & 0xff) != SQLITE_TOOBIG) return 0;
  int64_t n = 0;
  ReadPieceByPiece(filter, 0, [&n](const RatingRecord&) { return ++n > 0; });
  return n;
}

namespace {

// As instr finds it: a text of whole characters is found at a character's start or nowhere.
bool Holds(std::string_view value, std::string_view utf8) { return value.find(utf8) != std::string_view::npos; }

}  // namespace

bool RatingHistory::BlocksUsable() const {
  int64_t version = -1;
  {
    SqliteStatement q(db_, "PRAGMA data_version");
    if (q.Step() == SQLITE_ROW) version = q.Int(0);
  }
  if (version < 0) return false;
  if (version == blocksVersion_ && blocksChecked_) return blocksUsable_;
  // This connection's own writes keep the blocks as the rows are. Rows another program removed
  // or added while the file was closed show in the totals; after a write by another connection
  // while it is open, any row may have changed.
  bool usable = false;
  if (version == blocksVersion_) {
    SqliteStatement q(db_,
                      "SELECT (SELECT count(*) FROM ratings) = (SELECT coalesce(sum(rows), 0) FROM ratings_blocks)"
                      " AND (SELECT coalesce(max(id), 0) FROM ratings) = (SELECT coalesce(max(last_id), 0)"
                      " FROM ratings_blocks)");
    usable = q.Step() == SQLITE_ROW && q.Int(0) == 1;
  }
  if (!usable) usable = RebuildBlocks();
  blocksVersion_ = version;
  blocksChecked_ = true;
  blocksUsable_ = usable;
  return usable;
}

int64_t RatingHistory::CountThroughBlocks(const std::string& utf8) const {
  if (!BlocksUsable()) return -1;
  int64_t n = 0;
  // The blocks whose shared beginnings do not hold the text are counted by SQLite, each run of
  // them at once.
  const auto countRows = [&](int64_t first, int64_t last) {
    SqliteStatement q(db_,
                      "SELECT count(*) FROM ratings WHERE id BETWEEN :first AND :last"
                      " AND (instr(order_no, :search) > 0 OR instr(buyer, :search) > 0)");
    q.Bind(":first", first);
    q.Bind(":last", last);
    q.Bind(":search", utf8);
    if (q.Step() != SQLITE_ROW) return false;
    n += q.Int(0);
    return true;
  };
  SqliteStatement blocks(db_, "SELECT block, rows, order_no, buyer FROM ratings_blocks ORDER BY block");
  bool unread = false;  // a run of blocks to be read
  int64_t unreadFirst = 0, unreadLast = 0;
  while (blocks.Step() == SQLITE_ROW) {
    const int64_t block = blocks.Int(0);
    // No id lies outside these bounds; a block number that does is none of ours.
    if (block > (INT64_MAX >> kBlockShift) || block < (INT64_MIN >> kBlockShift)) return -1;
    const int64_t first = block * kBlockRows;
    if (Holds(blocks.Text(2), utf8) || Holds(blocks.Text(3), utf8)) {
      if (unread && !countRows(unreadFirst, unreadLast)) return -1;
      unread = false;
      n += blocks.Int(1);
    } else {
      if (!unread) unreadFirst = first;
      unread = true;
      unreadLast = first + (kBlockRows - 1);
    }
  }
  if (blocks.Code() != SQLITE_DONE) return -1;
  if (unread && !countRows(unreadFirst, unreadLast)) return -1;
  return n;
}

std::vector<DayCount> RatingHistory::PostedPerDay(std::string_view lastDay, int days) const {
  std::vector<DayCount> out;
  const std::optional<int64_t> last = DayNumberOf(lastDay);
  if (!last || days <= 0) return out;
  const int64_t first = *last - days + 1;
  std::map<std::string, size_t> slot;
  for (int64_t d = first; d <= *last; ++d) {
    slot[DayText(d)] = out.size();
    out.push_back({DayText(d), 0, 0});
  }
  if (!db_) return out;
  SqliteStatement q(db_,
                    "SELECT substr(time, 1, 10), result, count(*) FROM ratings"
                    " WHERE time >= :from AND time <= :to AND reason <> :elsewhere GROUP BY 1, 2");
  q.Bind(":from", DayText(first));
  // An order found rated before the tool posted anything is no rating of the tool's.
  q.Bind(":elsewhere", txt::kNoteRatedElsewhere);
  q.Bind(":to", EndOfDay(DayText(*last)));
  const auto add = [&](const std::string& day, std::optional<RatingResult> result, int64_t n) {
    const auto it = slot.find(day);
    if (it == slot.end()) return;
    if (result == RatingResult::kSucceeded) out[it->second].succeeded += static_cast<int>(n);
    if (result == RatingResult::kFailed) out[it->second].failed += static_cast<int>(n);
  };
  while (q.Step() == SQLITE_ROW) add(q.Text(0), ResultOfWord(q.Text(1)), q.Int(2));
  if ((q.Code() & 0xff) == SQLITE_TOOBIG) {
    for (DayCount& d : out) d.succeeded = d.failed = 0;
    HistoryFilter days;
    days.fromDay = DayText(first);
    days.toDay = DayText(*last);
    ReadPieceByPiece(days, 0, [&](const RatingRecord& r) {
      if (LocalToUtf8(r.reason) != txt::kNoteRatedElsewhere) add(r.time.substr(0, 10), r.result, 1);
      return true;
    });
  }
  return out;
}

}  // namespace rovanta
