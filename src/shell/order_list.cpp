/*
 * Holds the rows of one order list and tells its observer of changes by visible row number.
 * Deleted rows stay in rows_ as marked gaps, so a visible row must go through Stored to reach its
 * place; inserting and reordering close the gaps first. The index of order numbers is updated with
 * every row that comes or goes. Observers are called after the list's own state is complete, so
 * they may read it.
 */
#include "shell/order_list.h"

#include <algorithm>

#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {
// Shared by every out-of-range read, so that At can return a reference.
const Order kNoOrder;
}

OrderList::OrderList(std::vector<std::string> columnTitles, bool multiSelect, OrderListId id)
    : titles_(std::move(columnTitles)), multiSelect_(multiSelect), id_(id) {}

size_t OrderList::Stored(int row) const {
  // Deleted from the highest row down: a row below the last deletion has not moved. Above it,
  // row r is stored at r + m, m the number of deleted positions p_j (ascending, j from 0) with
  // p_j - j <= r; p_j - j never decreases, so m is found by bisection.
  if (removed_.empty() || row < removed_.back()) return static_cast<size_t>(row);
  // With stored positions 7 and then 4 deleted, row 3 is stored at 3, row 4 at 5 and row 6 at 8.
  const size_t k = removed_.size();
  size_t lo = 0, hi = k;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    // removed_ runs downwards, so the mid-th smallest position is counted from its end.
    const int p = removed_[k - 1 - mid];
    if (p - static_cast<int>(mid) <= row) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return static_cast<size_t>(row) + lo;
}

void OrderList::Compact() {
  if (removed_.empty()) return;
  // The remaining rows keep their sequence, so visible row numbers do not change and no observer
  // needs telling.
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.removed; }), rows_.end());
  removed_.clear();
}

template <typename F>
void OrderList::ForEachLiveRow(F&& f) const {
  int row = 0;
  for (const Row& r : rows_) {
    if (r.removed) continue;
    f(row, r);
    ++row;
  }
}

// The reference points into the row itself: deleting the row blanks it, and closing gaps may put
// another order there.
const Order& OrderList::At(int row) const { return ValidRow(row) ? rows_[Stored(row)].order : kNoOrder; }

std::string OrderList::CellText(const Order& order, int column) const {
  switch (column) {
    case 0: return order.number;
    case 1: return order.buyer;
    case 2:
      // The list's own id decides the column's meaning, not the order's list field.
      if (id_ == OrderListId::k超级列表框2) return order.buyerRated ? Local(txt::kBuyerHasRated) : std::string();
      return order.dealTime ? order.dealTime->text : std::string();
    case 3:
      if (id_ == OrderListId::k超级列表框2) return {};
      return order.daysLeftTenths ? DaysLeftText(*order.daysLeftTenths) : std::string();
    default: return {};
  }
}

std::string OrderList::Text(int row, int column) const {
  if (!ValidRow(row) || column < 0 || column >= ColumnCount()) return {};
  return CellText(rows_[Stored(row)].order, column);
}

void OrderList::Change(int row, const std::function<void(Order&)>& change) {
  if (!ValidRow(row)) return;
  Order& order = rows_[Stored(row)].order;
  std::vector<std::string> before;
  before.reserve(titles_.size());
  for (int c = 0; c < ColumnCount(); ++c) before.push_back(CellText(order, c));
  const std::string number = order.number;
  change(order);
  // Whatever `change` did to these two fields is undone: the index still counts the old number,
  // and the order still belongs here.
  order.number = number;
  order.list = id_;
  if (!observer_.cellChanged) return;
  // Column 0 is skipped because the number cannot have changed. Comparing texts keeps changes that
  // no column shows silent.
  for (int c = 1; c < ColumnCount(); ++c) {
    if (CellText(order, c) != before[static_cast<size_t>(c)]) observer_.cellChanged(row, c);
  }
}

int OrderList::InsertTop(Order order) {
  // Must come before the insertion, which shifts every stored position by one and would leave
  // removed_ pointing at the wrong rows.
  Compact();
  order.list = id_;
  index_.Add(order.number);
  rows_.push_front(Row{std::move(order), false});
  if (observer_.rowInserted) observer_.rowInserted(0);
  return 0;
}

void OrderList::DeleteRow(int row) {
  if (!ValidRow(row)) return;
  // A deletion at or above the last one would break the order the positions rely on.
  if (!removed_.empty() && row >= removed_.back()) Compact();
  // No Stored needed: the row is now below every gap, so its number is its position.
  Row& gone = rows_[static_cast<size_t>(row)];
  const bool wasSelected = gone.selected;
  // Needs the number, so it comes before the order is blanked.
  index_.Remove(gone.order.number);
  gone.removed = true;
  // SelectedCount goes over the gaps too and relies on this.
  gone.selected = false;
  gone.order = Order{};
  removed_.push_back(row);
  if (observer_.rowRemoved) observer_.rowRemoved(row);
  if (wasSelected && observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::Clear() {
  rows_.clear();
  removed_.clear();
  index_.Clear();
  // Selected rows may have gone as well, but only reset is sent.
  if (observer_.reset) observer_.reset();
}

bool OrderList::ContainsOrder(std::string_view orderNumber) const {
  return index_.Contains(orderNumber);
}

int OrderList::RowOfOrder(std::string_view orderNumber, int near) const {
  if (!ContainsOrder(orderNumber)) return -1;
  // With 5 rows and near 9 this starts at row 4 and covers them all; with near -1 the second loop
  // does.
  for (int r = std::min(near, RowCount() - 1); r >= 0; --r) {
    // Exact comparison, while the index ignores case: a number listed only in other casing passes
    // the check above and still ends as -1.
    if (At(r).number == orderNumber) return r;
  }
  for (int r = std::max(near + 1, 0); r < RowCount(); ++r) {
    if (At(r).number == orderNumber) return r;
  }
  return -1;
}

void OrderList::SetSelected(int row, bool selected) {
  if (!ValidRow(row)) return;
  // Only selecting clears the others; deselecting a row touches that row alone.
  if (selected && !multiSelect_) {
    for (auto& r : rows_) r.selected = false;
  }
  rows_[Stored(row)].selected = selected;
  if (observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::SelectOnly(int row) {
  for (auto& r : rows_) r.selected = false;
  // An out-of-range row leaves nothing selected, which ClearSelection uses.
  if (ValidRow(row)) rows_[Stored(row)].selected = true;
  if (observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::ClearSelection() { SelectOnly(-1); }

bool OrderList::IsSelected(int row) const { return ValidRow(row) && rows_[Stored(row)].selected; }

std::vector<int> OrderList::SelectedRows() const {
  std::vector<int> out;
  ForEachLiveRow([&out](int row, const Row& r) {
    if (r.selected) out.push_back(row);
  });
  return out;
}

int OrderList::SelectedCount() const {
  // Deleted rows are never selected.
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

int OrderList::CurrentRow() const {
  int current = -1;
  ForEachLiveRow([&current](int row, const Row& r) {
    if (current < 0 && r.selected) current = row;
  });
  return current;
}

void OrderList::Reorder(const std::vector<int>& newOrder) {
  // From here visible and stored positions agree, so newOrder can index rows_ directly.
  Compact();
  if (newOrder.size() != rows_.size()) return;
  std::vector<bool> seen(rows_.size(), false);
  for (int from : newOrder) {
    // The whole order is checked before the first row is moved, since a repeated number would take
    // a row already emptied.
    if (from < 0 || from >= RowCount() || seen[from]) return;  // not a permutation: keep every row
    seen[from] = true;
  }
  std::deque<Row> sorted;
  // With newOrder {2, 0, 1} the third row comes first. Selection moves along, and the index needs
  // no update as the numbers are the same.
  for (int from : newOrder) sorted.push_back(std::move(rows_[from]));
  rows_ = std::move(sorted);
  if (observer_.reset) observer_.reset();
}

}  // namespace rovanta
