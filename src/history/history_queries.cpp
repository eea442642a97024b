// The history's reads: pages of rows for the window, every row for the export, counts per day
// for the chart. Reads never change Problem(): the window shows what there is.
#include <sqlite3.h>

#include <map>

#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "history/rating_history.h"
#include "history/sqlite_statement.h"
#include "text/charset.h"

namespace rovanta {

void RatingHistory::Query(const HistoryFilter& filter, int64_t beforeId, int limit,
                          const std::function<bool(const RatingRecord&)>& each) const {
  if (!db_) return;
  std::string sql =
      "SELECT id, time, account, order_no, buyer, list, score, review, source, result, reason"
      " FROM ratings WHERE 1";
  const std::string search = LocalToUtf8(filter.search);
  if (!search.empty()) sql += " AND (instr(order_no, :search) > 0 OR instr(buyer, :search) > 0)";
  if (filter.result) sql += " AND result = :result";
  if (filter.source) sql += " AND source = :source";
  if (!filter.fromDay.empty()) sql += " AND time >= :from";
  // " 99" sorts after every time of the day and before the next day.
  if (!filter.toDay.empty()) sql += " AND time <= :to";
  if (beforeId > 0) sql += " AND id < :before";
  sql += " ORDER BY id DESC";
  if (limit > 0) sql += " LIMIT :limit";

  SqliteStatement q(db_, sql);
  q.Bind(":search", search);
  if (filter.result) q.Bind(":result", ResultWord(*filter.result));
  if (filter.source) q.Bind(":source", SourceWord(*filter.source));
  q.Bind(":from", filter.fromDay);
  q.Bind(":to", filter.toDay + " 99");
  q.Bind(":before", beforeId);
  q.Bind(":limit", static_cast<int64_t>(limit));
  while (q.Step() == SQLITE_ROW) {
    RatingRecord r;
    r.id = q.Int(0);
    r.time = q.Text(1);
    r.account = Utf8ToLocal(q.Text(2));
    r.orderNumber = Utf8ToLocal(q.Text(3));
    r.buyerName = Utf8ToLocal(q.Text(4));
    r.list = Utf8ToLocal(q.Text(5));
    r.score = Utf8ToLocal(q.Text(6));
    r.reviewText = Utf8ToLocal(q.Text(7));
    r.source = SourceOfWord(q.Text(8)).value_or(RatingSource::kDoubleClick);
    r.result = ResultOfWord(q.Text(9)).value_or(RatingResult::kUnknown);
    r.reason = Utf8ToLocal(q.Text(10));
    if (!each(r)) break;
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
  q.Bind(":to", DayText(*last) + " 99");
  while (q.Step() == SQLITE_ROW) {
    const auto it = slot.find(q.Text(0));
    if (it == slot.end()) continue;
    const std::optional<RatingResult> result = ResultOfWord(q.Text(1));
    if (result == RatingResult::kSucceeded) out[it->second].succeeded += static_cast<int>(q.Int(2));
    if (result == RatingResult::kFailed) out[it->second].failed += static_cast<int>(q.Int(2));
  }
  return out;
}

}  // namespace rovanta
