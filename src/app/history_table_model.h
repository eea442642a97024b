#pragma once
// The history table's model: rows fetched from the database a page at a time as the view
// scrolls (canFetchMore / fetchMore), newest first, never a copy of the whole table.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

#include "history/history_table.h"
#include "history/rating_history.h"

namespace rovanta {

class HistoryTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPageRows = 200;

  explicit HistoryTableModel(const RatingHistory& history, QObject* parent = nullptr);

  // A new filter, or the same one after the history changed: back to the first page.
  void SetFilter(HistoryFilter filter);
  void Reload();
  const HistoryFilter& Filter() const { return filter_; }
  // How many rows the filter lets through, counted once per filter or reload.
  int64_t MatchCount() const { return matching_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Row {
    int64_t id;
    std::array<QString, kHistoryTableColumnCount> cells;
    QString sent;  // the text posted: the row's tooltip
  };
  // The next page after the rows already here; true when it brought any.
  bool FetchPage();
  void Append(const std::vector<RatingRecord>& page);

  const RatingHistory& history_;
  HistoryFilter filter_;
  std::vector<Row> rows_;
  int64_t matching_ = 0;
  bool atEnd_ = false;
};

}  // namespace rovanta
