#pragma once
// An order list as a report view: a table model over the OrderList model (rows, cells and
// selection follow it both ways) and a QTableView with the list's columns, face and colours.
#include <QAbstractTableModel>
#include <QTableView>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shell/order_list.h"

namespace rovanta {

struct ListColumn {
  int width;
  Qt::Alignment alignment;
};

class OrderListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `countedColumn` (or -1): the column whose filled cells FilledCount() counts.
  OrderListModel(OrderList& list, std::vector<ListColumn> columns, int countedColumn, QObject* parent = nullptr);
  ~OrderListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  OrderList& List() const { return list_; }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  // Rows whose counted column is not empty.
  int FilledCount() const { return filled_; }
  // True while the model passes on a change of the list (the view's selection must not be
  // written back to the list meanwhile), and while deleted rows wait to be passed on.
  bool InChange() const { return inChange_ || !stale_.empty(); }
  // Passes on the deletions that wait, if any: the views see the list as it is.
  void FlushRemovals();
  // Rows whose buyer (column 1) is in `held` are drawn in a muted colour, with a tooltip that says
  // why; null: none. The set must outlive the model.
  void ShowHeldBuyers(const std::set<std::string>* held);
  // The held buyers changed: every row is drawn anew.
  void HeldBuyersChanged();

 signals:
  void listSelectionChanged();
  void listVisibilityChanged();
  void filledCountChanged();

 private:
  void RecountFilled();
  bool IsFilled(int row) const;
  void RowRemoved(int row);
  void EndOfTurn();

  OrderList& list_;
  std::vector<ListColumn> columns_;
  int countedColumn_;
  const std::set<std::string>* held_ = nullptr;
  std::deque<bool> filledRows_;
  int filled_ = 0;
  bool inChange_ = false;
  // A run of deletions within one turn of the event loop is passed on to the views at its end
  // (one reset) instead of row by row, which costs the views O(rows) each (their selection, their
  // header). The model itself answers for the list as it is; until the reset the views only
  // paint from a row count they have not updated. The rows gathered, as the views number them,
  // in the order of deletion, each below the one before; filledRows_ is numbered the same way.
  std::vector<int> stale_;
  int removedThisTurn_ = 0;
  bool endOfTurnQueued_ = false;
};

class OrderListView : public QTableView {
  Q_OBJECT
 public:
  OrderListView(OrderList& list, std::vector<ListColumn> columns, int countedColumn, QWidget* parent);

  OrderListModel* ListModel() const { return model_; }
  void SetDoubleClickHandler(std::function<void()> handler) { onDoubleClick_ = std::move(handler); }
  void SetContextMenuHandler(std::function<void()> handler) { onContextMenu_ = std::move(handler); }
  // The rect of one row in viewport coordinates (tests click there).
  QRect RowRect(int row) const;
  // The text a cell shows at its column's width (elided in the middle where it does not fit).
  QString ShownText(int row, int column) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void ListSelectionChanged();

  OrderListModel* model_;
  bool writingSelection_ = false;
  std::function<void()> onDoubleClick_;
  std::function<void()> onContextMenu_;
};

}  // namespace rovanta
