#include "shell/order_list.h"

#include <algorithm>

namespace rovanta {

namespace {
const std::string kEmpty;
}

OrderList::OrderList(std::vector<std::string> columnTitles, bool multiSelect)
    : titles_(std::move(columnTitles)), multiSelect_(multiSelect) {}

const std::string& OrderList::Text(int row, int column) const {
  if (!ValidRow(row) || column < 0 || column >= ColumnCount()) return kEmpty;
  return rows_[row].cells[column];
}

void OrderList::SetText(int row, int column, std::string text) {
  if (!ValidRow(row) || column < 0 || column >= ColumnCount()) return;
  auto& cell = rows_[row].cells[column];
  if (column == 0) {
    index_.Remove(cell);
    index_.Add(text);
  }
  cell = std::move(text);
  if (observer_.cellChanged) observer_.cellChanged(row, column);
}

int OrderList::InsertTop(std::vector<std::string> cells) {
  cells.resize(titles_.size());
  index_.Add(cells[0]);
  rows_.push_front(Row{std::move(cells), false});
  if (observer_.rowInserted) observer_.rowInserted(0);
  return 0;
}

void OrderList::DeleteRow(int row) {
  if (!ValidRow(row)) return;
  const bool wasSelected = rows_[row].selected;
  index_.Remove(rows_[row].cells[0]);
  rows_.erase(rows_.begin() + row);
  if (observer_.rowRemoved) observer_.rowRemoved(row);
  if (wasSelected && observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::Clear() {
  rows_.clear();
  index_.Clear();
  if (observer_.reset) observer_.reset();
}

bool OrderList::ContainsOrder(std::string_view orderNumber) const {
  return index_.Contains(orderNumber);
}

void OrderList::SetSelected(int row, bool selected) {
  if (!ValidRow(row)) return;
  if (selected && !multiSelect_) {
    for (auto& r : rows_) r.selected = false;
  }
  rows_[row].selected = selected;
  if (observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::SelectOnly(int row) {
  for (auto& r : rows_) r.selected = false;
  if (ValidRow(row)) rows_[row].selected = true;
  if (observer_.selectionChanged) observer_.selectionChanged();
}

void OrderList::ClearSelection() { SelectOnly(-1); }

bool OrderList::IsSelected(int row) const { return ValidRow(row) && rows_[row].selected; }

std::vector<int> OrderList::SelectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].selected) out.push_back(i);
  }
  return out;
}

int OrderList::SelectedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

int OrderList::CurrentRow() const {
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].selected) return i;
  }
  return -1;
}

void OrderList::Reorder(const std::vector<int>& newOrder) {
  if (newOrder.size() != rows_.size()) return;
  std::vector<bool> seen(rows_.size(), false);
  for (int from : newOrder) {
    if (from < 0 || from >= RowCount() || seen[from]) return;  // not a permutation: keep every row
    seen[from] = true;
  }
  std::deque<Row> sorted;
  for (int from : newOrder) sorted.push_back(std::move(rows_[from]));
  rows_ = std::move(sorted);
  if (observer_.reset) observer_.reset();
}

}  // namespace rovanta
