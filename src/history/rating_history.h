#pragma once
// The rating history of one account: every rating the tool posts, one row written before the
// post (result 未知) and updated after it, and each held buyer's order that closed un-rated, in
// an SQLite database beside the account's files, <account>_评价记录.db. WAL journal, schema
// version in PRAGMA user_version.
//
// Nothing here ever holds a rating back: every failure to open or write is kept as a Problem()
// text for the history window (the state it shows for as long as it lasts), and the caller goes
// on; the calls that can fail give their Outcome as well, with the same text as its reason. A file that is not a database (or whose
// pages are corrupt), or whose schema is not exactly one this program made, is renamed aside,
// never deleted, and a fresh database takes its place. Nothing stored in the file runs: the
// connection has triggers and views turned off and trusts nothing in the schema.
// Texts in and out are local (code page 936) texts; the database stores them as UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"
#include "shell/notifier.h"

struct sqlite3;

namespace rovanta {

enum class RatingSource { kDoubleClick, kBatch, kAuto };  // 双击, 批量, 自动
enum class RatingResult { kUnknown, kSucceeded, kFailed, kNotRated };  // 未知, 成功, 失败, 未评价

// The stored words (UTF-8) of a source and a result; nothing for a word that is neither.
[[nodiscard]] std::string_view SourceWord(RatingSource source);
[[nodiscard]] std::string_view ResultWord(RatingResult result);
std::optional<RatingSource> SourceOfWord(std::string_view utf8);
std::optional<RatingResult> ResultOfWord(std::string_view utf8);

// The rule (local text) under which a rating of `source` is posted: "手动" for a double-click,
// "批量" for the batch, "到期前 N 天" for the auto-rater with N its threshold `autoRateDays`.
[[nodiscard]] std::string RuleOf(RatingSource source, int autoRateDays);

struct RatingRecord {
  int64_t id = 0;
  std::string time;         // "YYYY-MM-DD HH:MM:SS", local time
  std::string account;      // SellerNick
  std::string orderNumber;
  std::string buyerName;    // empty when the order was in neither list
  std::string list;         // "超级列表1", "超级列表2" (the lists' names) or empty
  std::string score;        // "1" or "-1"
  std::string reviewText;
  RatingSource source = RatingSource::kDoubleClick;
  RatingResult result = RatingResult::kUnknown;
  std::string reason;       // why it failed; empty otherwise
  std::string rule;         // what made the tool rate (RuleOf), "保留" for a held order; empty in older rows
  std::string sentText;     // the text posted; empty when nothing was
};

// What the history window shows. Every set member narrows the rows.
struct HistoryFilter {
  std::string search;                 // part of the order number or of the buyer name, as typed
  std::optional<RatingResult> result;
  std::optional<RatingSource> source;
  std::string rule;                   // a rule exactly as stored (local text); empty: every rule
  std::string fromDay;                // "YYYY-MM-DD", inclusive; empty: no lower bound
  std::string toDay;                  // "YYYY-MM-DD", inclusive; empty: no upper bound
};

struct DayCount {
  std::string day;  // "YYYY-MM-DD"
  int succeeded = 0;
  int failed = 0;
};

class RatingHistory : public Notifier {
 public:
  static constexpr int kSchemaVersion = 4;
  static constexpr int kBusyTimeoutMs = 500;  // a file locked by another program: wait this long
  // No value this program writes comes near either: a value past the first is never read (the
  // row is read piece by piece instead), a cell read is cut to the second.
  static constexpr int kMaxValueBytes = 1 << 20;
  static constexpr size_t kMaxCellBytes = 16 * 1024;
  // The rows' ids in blocks of kBlockRows (id >> kBlockShift), for counting texts most rows hold.
  static constexpr int kBlockShift = 10;
  static constexpr int64_t kBlockRows = int64_t{1} << kBlockShift;

  RatingHistory() = default;
  ~RatingHistory();
  RatingHistory(const RatingHistory&) = delete;
  RatingHistory& operator=(const RatingHistory&) = delete;

  // The file name of an account's history (UTF-8), empty when the name cannot name a file.
  [[nodiscard]] static std::string FileNameFor(std::string_view account);

  // Makes `account`'s history in `dir` the open one (nothing to do when it already is). Failed,
  // with Problem()'s text as its reason, when it cannot be opened; a later Begin tries again.
  Outcome Use(std::string dir, std::string account);
  // Closes the database cleanly (the WAL is checkpointed into the file). Safe to call twice.
  void Close();

  [[nodiscard]] bool IsOpen() const { return db_ != nullptr; }
  [[nodiscard]] const std::string& Path() const { return path_; }  // UTF-8, empty before Use
  // Why the history cannot be written now (local text), empty while it can: state the window
  // shows, set by whichever write met the fault and cleared by the next that succeeds.
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  // The last thing worth telling that is no fault (a corrupt file kept aside), local text.
  [[nodiscard]] const std::string& Notice() const { return notice_; }

  // Writes the row of a rating about to be posted, result 未知; its id, or -1 when nothing
  // could be written.
  int64_t Begin(const RatingRecord& record);
  // Writes the row of a held buyer's order whose window closed with no rating posted: result
  // 未评价, rule "保留", nothing sent; the rest as `record` gives it. Failed as Finish is.
  Outcome RecordUnrated(const RatingRecord& record);
  // Sets the result (and for a failure its reason) of the row `id`. Failed when not written:
  // with Problem()'s text when the file refused it, ENOENT when there is no such row.
  Outcome Finish(int64_t id, RatingResult result, std::string_view reason);

  // Up to `limit` rows matching `filter` with an id below `beforeId` (0: no bound), newest first.
  std::vector<RatingRecord> Page(const HistoryFilter& filter, int64_t beforeId, int limit) const;
  // How many rows match `filter`.
  [[nodiscard]] int64_t Count(const HistoryFilter& filter) const;
  // Every row matching `filter`, newest first; stops when `each` returns false.
  void ForEach(const HistoryFilter& filter, const std::function<bool(const RatingRecord&)>& each) const;
  // The same, each row's texts as stored (UTF-8, not local texts): for the exports, which write
  // UTF-8, so that no text goes through code page 936 on its way.
  void ForEachStored(const HistoryFilter& filter, const std::function<bool(const RatingRecord&)>& each) const;
  // The rules the rows hold (local texts): "手动", "批量", each "到期前 N 天" by N, then "保留"
  // and any other, for the window's rule filter. Rows without a rule add none.
  [[nodiscard]] std::vector<std::string> Rules() const;
  // Successes and failures per day for the `days` days ending with `lastDay` ("YYYY-MM-DD"),
  // oldest first; days without ratings count 0.
  std::vector<DayCount> PostedPerDay(std::string_view lastDay, int days) const;

 private:
  [[nodiscard]] bool OpenFile();
  [[nodiscard]] bool Connect();  // path_ into db_, or the problem said
  [[nodiscard]] bool Prepare();  // journal mode, schema; false when the file is unusable
  bool MoveAsideAndRecreate();
  void SetProblem(std::string cause);
  void ClearProblem();
  bool Failed(int rc);  // records a write failure; true when the file was found corrupt
  // Writes a new row of `record` with `result`; its id, or -1 (with the problem said).
  int64_t Insert(const RatingRecord& record, RatingResult result);
  // The texts of the rows a read gives: local texts, or UTF-8 as stored.
  enum class Texts { kLocal, kStored };
  void Query(const HistoryFilter& filter, int64_t beforeId, int limit,
             const std::function<bool(const RatingRecord&)>& each, Texts texts = Texts::kLocal) const;
  // The rows below `beforeId` (0: all) that match, newest first, each cell read no further than
  // its cut: slow, for a file that holds a value too long to be read whole.
  void ReadPieceByPiece(const HistoryFilter& filter, int64_t beforeId,
                        const std::function<bool(const RatingRecord&)>& each, Texts texts = Texts::kLocal) const;

  // The rows in blocks by id (kBlockRows ids each), each block stored with its row count, its
  // last id and the beginnings all its order numbers and all its buyer names share: a count of a
  // text most rows hold adds up the blocks whose shared beginning holds it without reading their
  // rows. Written with each row, built for an older file by its migration.
  // How many rows hold `utf8` in their order number or buyer name; -1 when it cannot be told so.
  int64_t CountThroughBlocks(const std::string& utf8) const;
  // Whether the blocks describe the rows as they stand: checked at the first count after the file
  // is opened, made afresh when they do not or when another connection has written the file.
  bool BlocksUsable() const;
  bool RebuildBlocks() const;  // inside a transaction of its own; false when not written

  // The file's data_version when it was opened or BlocksUsable last looked, and what it found.
  mutable int64_t blocksVersion_ = -1;
  mutable bool blocksChecked_ = false;
  mutable bool blocksUsable_ = false;
  sqlite3* db_ = nullptr;
  std::string dir_;
  std::string account_;
  std::string path_;
  std::string problem_;
  std::string notice_;
  bool newerSchema_ = false;
  bool recreating_ = false;
};

}  // namespace rovanta
