#pragma once
// An order list: one typed Order a row. The cells' texts (local texts) are worked out from the
// order when asked for: column 0 the order number, 1 the buyer, then for 超级列表框2 the rating
// state, for any other list the deal time and the days left. Keeps an index of order numbers so
// that "is this order already listed" never scans the rows.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/order.h"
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

  OrderList(std::vector<std::string> columnTitles, bool multiSelect, OrderListId id = OrderListId::kNone);

  int ColumnCount() const { return static_cast<int>(titles_.size()); }
  const std::string& ColumnTitle(int column) const { return titles_.at(column); }
  bool MultiSelect() const { return multiSelect_; }
  OrderListId Id() const { return id_; }
  int RowCount() const { return static_cast<int>(rows_.size() - removed_.size()); }

  // The order of `row`; an out-of-range row reads as an empty order.
  const Order& At(int row) const;
  // The text of a cell as the list shows it; an out-of-range row or column reads as empty.
  std::string Text(int row, int column) const;
  // Lets `change` alter the order of `row` (not its number: a row keeps its order) and tells
  // the observer of each cell whose text it changed. An out-of-range row is left alone.
  void Change(int row, const std::function<void(Order&)>& change);

  // Inserts the order at the top (row 0), as an order of this list. Returns 0.
  int InsertTop(Order order);
  // Deletions from the highest row down, the order in which the commands remove rows, cost
  // O(log n) each: the rows stay in place, marked, until another change closes up the gaps in
  // one pass. Reads see the list as it is after every deletion.
  void DeleteRow(int row);
  void Clear();

  // Whether some row's order number equals `orderNumber`, ASCII letter case ignored. O(1).
  bool ContainsOrder(std::string_view orderNumber) const;
  // The row whose order number is exactly `orderNumber`, looked for from `near` (where it stood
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
    Order order;
    bool selected = false;
    bool removed = false;  // deleted; goes at the next Compact
  };
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  std::string CellText(const Order& order, int column) const;
  // Where row `row` of the list is stored while deleted rows wait in place.
  size_t Stored(int row) const;
  // Closes up the gaps of deleted rows.
  void Compact();
  template <typename F>
  void ForEachLiveRow(F&& f) const;

  std::vector<std::string> titles_;
  bool multiSelect_;
  OrderListId id_;
  std::deque<Row> rows_;
  // Stored positions of the rows deleted since the last Compact, in the order of deletion, each
  // below the one before.
  std::vector<int> removed_;
  OrderIndex index_;  // the rows' order numbers, how many rows hold each
  Observer observer_;
  bool visible_ = false;
};

}  // namespace rovanta
