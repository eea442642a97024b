#include "app/order_cell_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace rovanta {

QFont OrderListFont() {
  // A monospaced face whose Latin half is half the ideograph width, like the system face the
  // layout's column widths were chosen with; the others stand in where it is not installed.
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("NSimSun"), QStringLiteral("SimSun")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(11);
  return font;
}

QString OrderCellDelegate::ShownText(const QString& text, const QFontMetrics& metrics, int cellWidth) {
  const int room = cellWidth - 2 * kTextMargin;
  if (metrics.horizontalAdvance(text) <= room) return text;
  return metrics.elidedText(text, Qt::ElideMiddle, room);
}

void OrderCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  // The view frames the whole current row; a frame around one cell would single out a column.
  opt.state &= ~QStyle::State_HasFocus;
  const QString text = opt.text;
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                          : QPalette::Inactive;
  const bool selected = opt.state & QStyle::State_Selected;
  painter->save();
  painter->setFont(opt.font);
  QColor pen = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  if (selected && index.data(Qt::ForegroundRole).isValid()) {
    // A muted row stays muted when selected: its text takes on some of the highlight's colour.
    const QColor under = opt.palette.color(group, QPalette::Highlight);
    pen = QColor((pen.red() * 3 + under.red() * 2) / 5, (pen.green() * 3 + under.green() * 2) / 5,
                 (pen.blue() * 3 + under.blue() * 2) / 5);
  }
  painter->setPen(pen);
  const QRect area = opt.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
  painter->drawText(area, static_cast<int>(opt.displayAlignment) | Qt::TextSingleLine,
                    ShownText(text, QFontMetrics(opt.font), opt.rect.width()));
  painter->restore();
}

bool OrderCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (!event || event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  // The whole text of an elided cell, then what the row's own tooltip says (a held buyer's).
  QStringList lines;
  if (ShownText(text, QFontMetrics(option.font), option.rect.width()) != text) lines << text;
  const QString rowTip = index.data(Qt::ToolTipRole).toString();
  if (!rowTip.isEmpty()) lines << rowTip;
  if (!lines.isEmpty()) {
    QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')), view, option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

}  // namespace rovanta
