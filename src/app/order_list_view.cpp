#include "app/order_list_view.h"

#include <algorithm>

#include <QHeaderView>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>

#include "app/order_cell_delegate.h"
#include "app/qt_text.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

const QColor kListBackground(206, 232, 255);
// A held buyer's rows: set apart from the black of the others, still readable on the background.
const QColor kHeldText(96, 96, 96);

// Deletions within one turn of the event loop passed on one by one before the rest are gathered.
constexpr int kRemovalsPassedOnAtOnce = 1;

// Runs a list change through the model's begin/end pair. The list reports a change after it
// has happened, so the pair is sent together, with nothing read from the list in between.
class ChangeScope {
 public:
  explicit ChangeScope(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
  ~ChangeScope() { flag_ = outer_; }

 private:
  bool& flag_;
  bool outer_;
};

}  // namespace

OrderListModel::OrderListModel(OrderList& list, std::vector<ListColumn> columns, int countedColumn, QObject* parent)
    : QAbstractTableModel(parent), list_(list), columns_(std::move(columns)), countedColumn_(countedColumn) {
  columns_.resize(static_cast<size_t>(list_.ColumnCount()), ListColumn{100, Qt::AlignLeft | Qt::AlignVCenter});
  RecountFilled();
  OrderList::Observer observer;
  observer.rowInserted = [this](int row) {
    FlushRemovals();
    ChangeScope scope(inChange_);
    beginInsertRows({}, row, row);
    const bool filled = IsFilled(row);
    filledRows_.insert(filledRows_.begin() + row, filled);
    endInsertRows();
    if (filled) {
      ++filled_;
      emit filledCountChanged();
    }
  };
  observer.rowRemoved = [this](int row) { RowRemoved(row); };
  observer.cellChanged = [this](int row, int column) {
    FlushRemovals();
    if (row < 0 || row >= static_cast<int>(filledRows_.size())) return;
    if (column == countedColumn_) {
      const bool filled = IsFilled(row);
      if (filled != filledRows_[static_cast<size_t>(row)]) {
        filledRows_[static_cast<size_t>(row)] = filled;
        filled_ += filled ? 1 : -1;
        emit filledCountChanged();
      }
    }
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
  };
  observer.reset = [this] {
    stale_.clear();
    {
      ChangeScope scope(inChange_);
      beginResetModel();
      RecountFilled();
      endResetModel();
    }
    emit filledCountChanged();
    emit listSelectionChanged();  // a reset view has lost its selection; the list has not
  };
  observer.selectionChanged = [this] {
    if (stale_.empty()) emit listSelectionChanged();  // else with the deletions that wait
  };
  observer.visibilityChanged = [this] { emit listVisibilityChanged(); };
  list_.SetObserver(std::move(observer));
}

OrderListModel::~OrderListModel() { list_.SetObserver({}); }

void OrderListModel::RowRemoved(int row) {
  if (!endOfTurnQueued_) {
    endOfTurnQueued_ = true;
    QMetaObject::invokeMethod(this, &OrderListModel::EndOfTurn, Qt::QueuedConnection);
  }
  if (stale_.empty() && removedThisTurn_ < kRemovalsPassedOnAtOnce) {
    ++removedThisTurn_;
    ChangeScope scope(inChange_);
    if (row < 0 || row >= static_cast<int>(filledRows_.size())) return;
    beginRemoveRows({}, row, row);
    const bool filled = filledRows_[static_cast<size_t>(row)];
    filledRows_.erase(filledRows_.begin() + row);
    endRemoveRows();
    if (filled) {
      --filled_;
      emit filledCountChanged();
    }
    return;
  }
  // Gathered: the views hear of it at the end of the turn. The list deletes from the highest row
  // down, so below the last gathered row list and view rows are the same.
  if (!stale_.empty() && row >= stale_.back()) FlushRemovals();
  if (row < 0 || row >= static_cast<int>(filledRows_.size())) return;
  stale_.push_back(row);
  if (filledRows_[static_cast<size_t>(row)]) {
    filledRows_[static_cast<size_t>(row)] = false;
    --filled_;
    emit filledCountChanged();
  }
}

void OrderListModel::FlushRemovals() {
  if (stale_.empty()) return;
  {
    ChangeScope scope(inChange_);
    beginResetModel();
    stale_.clear();
    RecountFilled();
    endResetModel();
  }
  emit filledCountChanged();
  emit listSelectionChanged();  // a reset view has lost its selection; the list has not
}

void OrderListModel::EndOfTurn() {
  endOfTurnQueued_ = false;
  removedThisTurn_ = 0;
  FlushRemovals();
}

bool OrderListModel::IsFilled(int row) const { return countedColumn_ >= 0 && !list_.Text(row, countedColumn_).empty(); }

void OrderListModel::RecountFilled() {
  filledRows_.clear();
  filled_ = 0;
  for (int r = 0; r < list_.RowCount(); ++r) {
    const bool filled = IsFilled(r);
    filledRows_.push_back(filled);
    if (filled) ++filled_;
  }
}

void OrderListModel::ShowHeldBuyers(const std::set<std::string>* held) {
  held_ = held;
  HeldBuyersChanged();
}

void OrderListModel::HeldBuyersChanged() {
  if (list_.RowCount() == 0) return;
  emit dataChanged(index(0, 0), index(list_.RowCount() - 1, list_.ColumnCount() - 1),
                   {Qt::ForegroundRole, Qt::ToolTipRole});
}

int OrderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.RowCount(); }

int OrderListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.ColumnCount(); }

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return ToQString(list_.Text(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(columns_[static_cast<size_t>(index.column())].alignment);
    case Qt::ForegroundRole:
    case Qt::ToolTipRole: {
      if (!held_ || list_.ColumnCount() < 2) return {};
      const std::string& buyer = list_.Text(index.row(), 1);
      if (buyer.empty() || held_->count(buyer) == 0) return {};
      if (role == Qt::ForegroundRole) return QBrush(kHeldText);
      return ToQString(Local(txt::kHeldRowTip));
    }
    default:
      return {};
  }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= list_.ColumnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return ToQString(list_.ColumnTitle(section));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(columns_[static_cast<size_t>(section)].alignment);
    default:
      return {};
  }
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // no editing, no check boxes
}

// ---------------------------------------------------------------------------------------------

OrderListView::OrderListView(OrderList& list, std::vector<ListColumn> columns, int countedColumn, QWidget* parent)
    : QTableView(parent) {
  model_ = new OrderListModel(list, std::move(columns), countedColumn, this);
  setModel(model_);
  setFont(OrderListFont());
  setItemDelegate(new OrderCellDelegate(this));
  setTextElideMode(Qt::ElideMiddle);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(list.MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setSortingEnabled(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(false);
  header->setSortIndicatorShown(false);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < model_->columnCount(); ++c) {
    header->resizeSection(c, model_->Columns()[static_cast<size_t>(c)].width);
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Base, kListBackground);
  pal.setColor(QPalette::AlternateBase, kListBackground);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // Past the last column the style fills the header with its window colour, which it would take
  // from the main window (purple): the header's own button colour instead, as its columns have.
  QPalette headerPal = header->palette();
  headerPal.setColor(QPalette::Window, headerPal.color(QPalette::Button));
  header->setPalette(headerPal);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    if (onContextMenu_) onContextMenu_();
  });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &OrderListView::ViewSelectionChanged);
  connect(model_, &OrderListModel::listSelectionChanged, this, &OrderListView::ListSelectionChanged);
  connect(model_, &OrderListModel::listVisibilityChanged, this, [this] { setVisible(model_->List().IsVisible()); });
  setVisible(list.IsVisible());
  ListSelectionChanged();
}

QRect OrderListView::RowRect(int row) const {
  const QRect first = visualRect(model_->index(row, 0));
  const QRect last = visualRect(model_->index(row, model_->columnCount() - 1));
  return first.united(last);
}

QString OrderListView::ShownText(int row, int column) const {
  return OrderCellDelegate::ShownText(model_->index(row, column).data(Qt::DisplayRole).toString(), QFontMetrics(font()),
                                      columnWidth(column));
}

void OrderListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The focus frame goes round the whole current row, as the selection does.
  const QModelIndex current = currentIndex();
  if (!hasFocus() || !current.isValid()) return;
  QPainter painter(viewport());
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.rect = RowRect(current.row());
  frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
  frame.backgroundColor =
      palette().color(selectionModel()->isRowSelected(current.row(), {}) ? QPalette::Highlight : QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void OrderListView::mousePressEvent(QMouseEvent* event) {
  model_->FlushRemovals();  // the click lands on the rows as they are
  // A press on empty space leaves no row selected, in either list.
  if (!indexAt(event->position().toPoint()).isValid()) {
    model_->List().ClearSelection();
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void OrderListView::mouseDoubleClickEvent(QMouseEvent* event) {
  model_->FlushRemovals();
  // The handler works on the selection, wherever the double-click fell.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    if (onDoubleClick_) onDoubleClick_();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void OrderListView::ViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (writingSelection_ || model_->InChange()) return;
  OrderList& list = model_->List();
  writingSelection_ = true;
  for (const QItemSelectionRange& range : deselected) {
    for (int r = range.top(); r <= range.bottom(); ++r) {
      if (!selectionModel()->isRowSelected(r, {})) list.SetSelected(r, false);
    }
  }
  for (const QItemSelectionRange& range : selected) {
    for (int r = range.top(); r <= range.bottom(); ++r) list.SetSelected(r, true);
  }
  writingSelection_ = false;
}

void OrderListView::ListSelectionChanged() {
  if (writingSelection_) return;
  const OrderList& list = model_->List();
  QItemSelection selection;
  const std::vector<int> rows = list.SelectedRows();
  const int lastColumn = model_->columnCount() - 1;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.select(model_->index(rows[i], 0), model_->index(rows[j], lastColumn));
    i = j + 1;
  }
  writingSelection_ = true;
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  writingSelection_ = false;
}

}  // namespace rovanta
