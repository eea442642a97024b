#include "history/history_xlsx.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdlib>

#include "history/history_table.h"
#include "history/history_texts.h"
#include "platform/atomic_file.h"
#include "text/readings.h"

namespace rovanta {

namespace {

constexpr double kWidestColumn = 80;  // a long review text runs past its column rather than widening the sheet
// A spreadsheet cell holds at most 32767 characters; the library refuses a longer text.
constexpr size_t kCellCharacters = 32767;

// How many character widths a spreadsheet needs for `utf8`: its longest line, a CJK character
// (and other wide ones) counting two.
double DisplayWidth(const std::string& utf8) {
  double widest = 0, line = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    i += len;
    if (c == '\n') {
      line = 0;
      continue;
    }
    line += len >= 3 ? 2 : 1;
    widest = std::max(widest, line);
  }
  return widest;
}

// A spreadsheet breaks the lines of a cell at LF; a CR would be kept as a character of its own.
// A text longer than a cell holds is cut at a character's start.
std::string CellText(std::string utf8) {
  std::erase(utf8, '\r');
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (++characters > kCellCharacters) {
      utf8.resize(i);
      break;
    }
  }
  return utf8;
}

// A file name of our own beside the system's other temporary files; libxlsxwriter writes the
// zip there and we take the bytes back, so that the seller's file is replaced whole or not at all.
std::string NewTemporaryFile() {
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/rovanta-xlsx-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

class Workbook {
 public:
  explicit Workbook(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = 1;  // rows go to disk as they are written: a big history stays out of memory
    options.use_zip64 = 1;
    book_ = workbook_new_opt(path.c_str(), &options);
  }
  ~Workbook() {
    if (book_) workbook_close(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* Get() const { return book_; }
  bool Close() {
    lxw_workbook* book = book_;
    book_ = nullptr;
    return book && workbook_close(book) == LXW_NO_ERROR;
  }

 private:
  lxw_workbook* book_ = nullptr;
};

}  // namespace

std::optional<std::string> HistoryXlsx(const RatingHistory& history, const HistoryFilter& filter, int* rows) {
  const std::string path = NewTemporaryFile();
  if (path.empty()) return std::nullopt;
  bool ok = true;
  int written = 0;
  {
    Workbook book(path);
    lxw_worksheet* sheet = book.Get() ? workbook_add_worksheet(book.Get(), std::string(txt::kHistoryWindowTitle).c_str()) : nullptr;
    ok = sheet != nullptr;
    if (ok) {
      lxw_format* header = workbook_add_format(book.Get());
      format_set_bold(header);
      lxw_format* time = workbook_add_format(book.Get());
      format_set_num_format(time, "yyyy-mm-dd hh:mm:ss");

      std::array<double, kHistoryColumnCount> widths{};
      auto put = [&](lxw_row_t row, const std::array<std::string, kHistoryColumnCount>& cells, bool isHeader) {
        for (int c = 0; c < kHistoryColumnCount && ok; ++c) {
          const std::string utf8 = CellText(cells[static_cast<size_t>(c)]);
          const auto column = static_cast<lxw_col_t>(c);
          const DateTime t = c == 0 && !isHeader ? ReadDateTime(cells[0]) : kEarliestDateTime;
          if (t.year >= 1900 && t.year <= 9999) {
            lxw_datetime when{t.year, t.month, t.day, t.hour, t.minute, static_cast<double>(t.second)};
            ok = worksheet_write_datetime(sheet, row, column, &when, time) == LXW_NO_ERROR;
          } else {
            ok = worksheet_write_string(sheet, row, column, utf8.c_str(), isHeader ? header : nullptr) == LXW_NO_ERROR;
          }
          widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], DisplayWidth(utf8));
        }
      };
      put(0, StoredHistoryColumnTitles(), true);
      history.ForEachStored(filter, [&](const RatingRecord& r) {
        put(static_cast<lxw_row_t>(written + 1), StoredHistoryCells(r), false);
        if (ok) ++written;
        return ok && written + 1 < static_cast<int>(LXW_ROW_MAX);
      });
      for (int c = 0; c < kHistoryColumnCount && ok; ++c) {
        const double width = std::min(kWidestColumn, widths[static_cast<size_t>(c)] + 2);
        ok = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr) ==
             LXW_NO_ERROR;
      }
      worksheet_freeze_panes(sheet, 1, 0);
    }
    ok = book.Close() && ok;
  }
  std::optional<std::string> bytes = ok ? ReadWholeFile(path) : std::nullopt;
  ::unlink(path.c_str());
  if (bytes && rows) *rows = written;
  return bytes;
}

Outcome WriteHistoryXlsx(const RatingHistory& history, const HistoryFilter& filter, const std::string& path,
                         int* rows) {
  int written = 0;
  const std::optional<std::string> xlsx = HistoryXlsx(history, filter, &written);
  if (!xlsx) return Outcome::Failed(EIO);
  Outcome outcome = WriteWholeFileAtomic(path, *xlsx);
  if (outcome && rows) *rows = written;
  return outcome;
}

}  // namespace rovanta
