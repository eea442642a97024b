#pragma once
// How an order list draws its cells: in the lists' own face, whose metrics are those of the
// small 9-point face the lists were laid out for, so that a 19-digit order number and a deal
// time to the second fit their columns; a text that still does not fit is elided in the middle
// (both ends of an order number tell orders apart) and shown whole in a tooltip. The row, not
// the cell, carries the focus. A row the model gives a text colour of its own (a held buyer's) is
// drawn in it, and keeps a muted text when selected; its tooltip adds the model's words.
#include <QFont>
#include <QStyledItemDelegate>

namespace rovanta {

// The lists' face: digits 5.5 px wide, ideographs 11 px.
QFont OrderListFont();

class OrderCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Pixels left free on each side of a cell's text.
  static constexpr int kTextMargin = 2;

  using QStyledItemDelegate::QStyledItemDelegate;

  // What a cell `cellWidth` pixels wide shows of `text`: all of it where it fits, else both ends
  // with an ellipsis in the middle.
  static QString ShownText(const QString& text, const QFontMetrics& metrics, int cellWidth);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace rovanta
