#include "app/history_table_model.h"

#include "app/qt_text.h"

namespace rovanta {

HistoryTableModel::HistoryTableModel(const RatingHistory& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history) {}

void HistoryTableModel::SetFilter(HistoryFilter filter) {
  filter_ = std::move(filter);
  Reload();
}

void HistoryTableModel::Reload() {
  // The first page comes at once, so that the window shows rows when it opens; a first page
  // that is not full holds every match, and so is its own count.
  const std::vector<RatingRecord> first = history_.Page(filter_, 0, kPageRows);
  beginResetModel();
  rows_.clear();
  atEnd_ = first.size() < static_cast<size_t>(kPageRows);
  matching_ = atEnd_ ? static_cast<int64_t>(first.size()) : history_.Count(filter_);
  Append(first);
  endResetModel();
}

void HistoryTableModel::Append(const std::vector<RatingRecord>& page) {
  for (const RatingRecord& r : page) {
    Row row{r.id, {}, {}};
    const auto cells = HistoryCells(r);
    for (int c = 0; c < kHistoryTableColumnCount; ++c) row.cells[static_cast<size_t>(c)] = ToQString(cells[static_cast<size_t>(c)]);
    row.sent = ToQString(cells[kHistorySentColumn]);
    rows_.push_back(std::move(row));
  }
}

bool HistoryTableModel::FetchPage() {
  const int64_t before = rows_.empty() ? 0 : rows_.back().id;
  const std::vector<RatingRecord> page = history_.Page(filter_, before, kPageRows);
  if (page.size() < static_cast<size_t>(kPageRows)) atEnd_ = true;
  if (page.empty()) return false;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
  Append(page);
  endInsertRows();
  return true;
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kHistoryTableColumnCount; }

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= kHistoryTableColumnCount) {
    return {};
  }
  const Row& row = rows_[static_cast<size_t>(index.row())];
  const QString& text = row.cells[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return text;
    case Qt::ToolTipRole:
      // A failure's reason may be longer than its column; everywhere else on the row, the text
      // the rating posted (the review text for a row that does not record it).
      if (index.column() == kHistoryResultColumn) return text;
      if (!row.sent.isEmpty()) return row.sent;
      return index.column() == kHistoryReviewColumn ? QVariant(text) : QVariant();
    default:
      return {};
  }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kHistoryTableColumnCount) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return ToQString(HistoryColumnTitles()[static_cast<size_t>(section)]);
}

bool HistoryTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void HistoryTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || atEnd_) return;
  FetchPage();
}

}  // namespace rovanta
