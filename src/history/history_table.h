#pragma once
// What the history window shows of a row, and the same rows as a CSV file: one definition of
// the columns, so that the export holds what the table shows, and after it the two columns the
// table gives as a tooltip or a filter (规则, 发送内容).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "history/rating_history.h"
#include "platform/outcome.h"
#include "shell/order_list.h"
#include "text/readings.h"

namespace rovanta {

inline constexpr int kHistoryColumnCount = 9;
// The table shows the first seven.
inline constexpr int kHistoryTableColumnCount = 7;
inline constexpr int kHistoryResultColumn = 5;
inline constexpr int kHistoryReviewColumn = 6;
inline constexpr int kHistorySentColumn = 8;

// Column titles (local texts): 时间, 订单编号, 买家名称, 评价, 方式, 结果, 评价内容, 规则, 发送内容.
const std::array<std::string, kHistoryColumnCount>& HistoryColumnTitles();
// The same titles in UTF-8, for the exports.
const std::array<std::string, kHistoryColumnCount>& StoredHistoryColumnTitles();

// The cells of a row (local texts). 评价 reads 好评 / 差评 for the scores "1" / "-1";
// 结果 carries the reason of a failure after the word: "失败：评价表单缺少字段".
std::array<std::string, kHistoryColumnCount> HistoryCells(const RatingRecord& record);
// The same cells in UTF-8, of a row read with its texts as stored (RatingHistory::ForEachStored).
std::array<std::string, kHistoryColumnCount> StoredHistoryCells(const RatingRecord& stored);

// One CSV field per RFC 4180: quoted when it holds a quote, a comma, CR or LF, quotes doubled.
// A cell starting with "=", "+", "-", "@", TAB or CR gets a "'" in front, so that a spreadsheet
// shows it as text instead of running it as a formula.
[[nodiscard]] std::string CsvField(std::string_view utf8);

// The rows of `filter`, newest first, as UTF-8 CSV (the texts as stored, never through code page 936) with a byte-order mark (so that a spreadsheet
// reads the Chinese texts), a title line, CRLF line ends. `rows` (when given) gets the number of
// rows written below the title line.
[[nodiscard]] std::string HistoryCsv(const RatingHistory& history, const HistoryFilter& filter, int* rows = nullptr);
// The same CSV written to `path` (UTF-8) whole or not at all; failed with the errno value of the
// write. `rows` as above, set only when written.
Outcome WriteHistoryCsv(const RatingHistory& history, const HistoryFilter& filter, const std::string& path,
                        int* rows = nullptr);

// For each of the `days` days from the day of `now` on, how many orders of `list` (column 2,
// the deal time) reach the end of their rating window that day. Rows without a readable deal
// time, or whose window ends outside those days, count nowhere.
[[nodiscard]] std::vector<int> RatingWindowEndsPerDay(const OrderList& list, const DateTime& now, int days);

}  // namespace rovanta
