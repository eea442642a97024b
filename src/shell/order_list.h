#pragma once
// An order list: rows of column texts (local texts), column 0 the order number. Keeps an index
// of order numbers so that "is this order already listed" never scans the rows.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/order_index.h"

namespace rovanta {

class OrderList {
 public:
  struct Observer {
    std::function<void(int row)> rowInserted;
    std::function<void(int row)> rowRemoved;
    std::function<void(int row, int column)> cellChanged;
    std::function<void()> reset;  // rows reordered or replaced
    std::function<void()> selectionChanged;
    std::function<void()> visibilityChanged;
  };

  OrderList(std::vector<std::string> columnTitles, bool multiSelect);

  int ColumnCount() const { return static_cast<int>(titles_.size()); }
  const std::string& ColumnTitle(int column) const { return titles_.at(column); }
  bool MultiSelect() const { return multiSelect_; }
  int RowCount() const { return static_cast<int>(rows_.size() - removed_.size()); }

  // Out-of-range rows or columns read as empty text and ignore writes.
  const std::string& Text(int row, int column) const;
  void SetText(int row, int column, std::string text);

  // Inserts a row at the top (row 0); missing columns are empty. Returns 0.
  int InsertTop(std::vector<std::string> cells);
  // Deletions from the highest row down, the order in which the commands remove rows, cost
  // O(log n) each: the rows stay in place, marked, until another change closes up the gaps in
  // one pass. Reads see the list as it is after every deletion.
  void DeleteRow(int row);
  void Clear();

  // Whether some row's column 0 equals `orderNumber`, ASCII letter case ignored. O(1).
  bool ContainsOrder(std::string_view orderNumber) const;
  // The row whose column 0 is exactly `orderNumber`, looked for from `near` (where it stood
  // before handlers ran: rows deleted above it move it up) and then in the rest; -1 when none.
  int RowOfOrder(std::string_view orderNumber, int near) const;

  // Selection travels with its row.
  void SetSelected(int row, bool selected);
  void SelectOnly(int row);
  void ClearSelection();
  bool IsSelected(int row) const;
  std::vector<int> SelectedRows() const;  // ascending row numbers
  int SelectedCount() const;
  int CurrentRow() const;  // top-most selected row, -1 when none

  // Reorders the rows: the row now at newOrder[i] moves to i. newOrder must be a permutation.
  void Reorder(const std::vector<int>& newOrder);

  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  // Both lists start hidden and are shown once the login completes.
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) {
    visible_ = visible;
    if (observer_.visibilityChanged) observer_.visibilityChanged();
  }

 private:
  struct Row {
    std::vector<std::string> cells;
    bool selected = false;
    bool removed = false;  // deleted; goes at the next Compact
  };
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  // Where row `row` of the list is stored while deleted rows wait in place.
  size_t Stored(int row) const;
  // Closes up the gaps of deleted rows.
  void Compact();
  template <typename F>
  void ForEachLiveRow(F&& f) const;

  std::vector<std::string> titles_;
  bool multiSelect_;
  std::deque<Row> rows_;
  // Stored positions of the rows deleted since the last Compact, in the order of deletion, each
  // below the one before.
  std::vector<int> removed_;
  OrderIndex index_;  // order numbers of column 0, how many rows hold each
  Observer observer_;
  bool visible_ = false;
};

}  // namespace rovanta
