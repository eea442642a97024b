#pragma once
// The history as a spreadsheet file (.xlsx, through libxlsxwriter): the same seven columns as the
// table and the CSV, for a seller who opens the export in a spreadsheet.
#include <optional>
#include <string>

#include "history/rating_history.h"
#include "platform/outcome.h"

namespace rovanta {

// The rows of `filter`, newest first, as the bytes of an .xlsx workbook with one sheet: a header
// row, then one row per rating. Times are date-time cells; order numbers and every other text are
// string cells, so that a spreadsheet keeps all 19 digits; no cell is a formula, so no text is
// ever run. Each column is as wide as its longest text (up to a bound). `rows` (when given) gets
// the number of rows below the header. nullopt when the workbook could not be made.
[[nodiscard]] std::optional<std::string> HistoryXlsx(const RatingHistory& history, const HistoryFilter& filter,
                                                     int* rows = nullptr);

}  // namespace rovanta

namespace rovanta {

// The same workbook written to `path` (UTF-8) whole or not at all; failed with the errno value of
// the write, or EIO when the workbook could not be made. `rows` as above, set only when written.
Outcome WriteHistoryXlsx(const RatingHistory& history, const HistoryFilter& filter, const std::string& path,
                         int* rows = nullptr);

}  // namespace rovanta
