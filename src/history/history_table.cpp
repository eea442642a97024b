/*
 * Turns rating records into the nine text columns shared by the history table and the exports, in
 * local encoding or in UTF-8 as stored. The CSV path runs from the stored rows through the cell
 * builder and the field quoting into one string, which is then written in a single atomic step.
 * Apart from that, a day-by-day count of closing rating windows is worked out from an order list.
 */
#include "history/history_table.h"

#include <optional>

#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "platform/atomic_file.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// A system text as the record's texts are: local, or UTF-8 as stored.
std::string Word(std::string_view utf8Constant, bool local) {
  return local ? Local(utf8Constant) : std::string(utf8Constant);
}

std::array<std::string, kHistoryColumnCount> TitlesIn(bool local) {
  return {Word(txt::kHistColTime, local),   Word(txt::kHistColOrderNumber, local), Word(txt::kHistColBuyerName, local),
          Word(txt::kHistColScore, local),  Word(txt::kHistColSource, local),      Word(txt::kHistColResult, local),
          Word(txt::kHistColReview, local), Word(txt::kHistColRule, local),    Word(txt::kHistColSent, local)};
}

// `local` converts only the fixed words; the record's own texts are copied as they are. It must
// therefore match the encoding of `r`, or the result cell would join a word and a reason in two
// encodings.
std::array<std::string, kHistoryColumnCount> CellsIn(const RatingRecord& r, bool local) {
  std::string score = r.score == "1" ? Word(txt::kScoreGood, local) : r.score == "-1" ? Word(txt::kScoreBad, local) : r.score;
  std::string result = Word(ResultWord(r.result), local);
  if (!r.reason.empty()) result += Word(txt::kHistReasonSeparator, local) + r.reason;
  // The order must match TitlesIn and the kHistory...Column indexes, since titles and cells are
  // paired by position alone.
  return {r.time, r.orderNumber, r.buyerName, std::move(score), Word(SourceWord(r.source), local), std::move(result),
          r.reviewText, r.rule, r.sentText};
}

}  // namespace

const std::array<std::string, kHistoryColumnCount>& HistoryColumnTitles() {
  static const std::array<std::string, kHistoryColumnCount> titles = TitlesIn(true);
  return titles;
}

const std::array<std::string, kHistoryColumnCount>& StoredHistoryColumnTitles() {
  static const std::array<std::string, kHistoryColumnCount> titles = TitlesIn(false);
  return titles;
}

std::array<std::string, kHistoryColumnCount> HistoryCells(const RatingRecord& r) { return CellsIn(r, true); }

std::array<std::string, kHistoryColumnCount> StoredHistoryCells(const RatingRecord& stored) {
  return CellsIn(stored, false);
}

std::string CsvField(std::string_view utf8) {
  // A spreadsheet runs a cell starting with one of these as a formula (TAB and CR hide one).
  const bool formulaLike = !utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos;
  const std::string cell = formulaLike ? "'" + std::string(utf8) : std::string(utf8);
  // The test runs after the apostrophe is added, so a field can get both: =a"b becomes '=a"b and
  // leaves as "'=a""b".
  if (cell.find_first_of("\",\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string HistoryCsv(const RatingHistory& history, const HistoryFilter& filter, int* rows) {
  int written = 0;
  std::string csv = "\xEF\xBB\xBF";
  auto line = [&csv](const std::array<std::string, kHistoryColumnCount>& cells) {
    for (int c = 0; c < kHistoryColumnCount; ++c) {
      if (c > 0) csv += ',';
      csv += CsvField(cells[c]);
    }
    csv += "\r\n";
  };
  line(StoredHistoryColumnTitles());
  history.ForEachStored(filter, [&](const RatingRecord& r) {
    line(StoredHistoryCells(r));
    ++written;
    return true;
  });
  if (rows) *rows = written;
  return csv;
}

Outcome WriteHistoryCsv(const RatingHistory& history, const HistoryFilter& filter, const std::string& path,
                        int* rows) {
  int written = 0;
  const std::string csv = HistoryCsv(history, filter, &written);
  Outcome outcome = WriteWholeFileAtomic(path, csv);
  if (outcome && rows) *rows = written;
  return outcome;
}

std::vector<int> RatingWindowEndsPerDay(const OrderList& list, const DateTime& now, int days) {
  // Zero or negative `days` gives an empty result, and the range test below then rejects every
  // row.
  std::vector<int> counts(static_cast<size_t>(days > 0 ? days : 0), 0);
  const int64_t today = DayNumber(now);
  for (int r = 0; r < list.RowCount(); ++r) {
    const std::optional<DealTime>& dealTime = list.At(r).dealTime;
    if (!dealTime || dealTime->when == kEarliestDateTime) continue;
    const DateTime& deal = dealTime->when;
    // Index 0 is today: a deal made 3 days ago lands at kRatingWindowDays - 3, and a window that
    // ended yesterday gives -1 and is dropped.
    const int64_t index = DayNumber(deal) + kRatingWindowDays - today;
    if (index >= 0 && index < days) ++counts[static_cast<size_t>(index)];
  }
  return counts;
}

}  // namespace rovanta
