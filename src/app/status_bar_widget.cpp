#include "app/status_bar_widget.h"

#include <QHBoxLayout>

#include "app/order_list_view.h"
#include "app/qt_text.h"

namespace rovanta {

namespace {
constexpr int kPart0Width = 60;
constexpr int kProgressWidth = 180;
}  // namespace

StatusBarWidget::StatusBarWidget(StatusBar& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  part0_ = new QLabel(this);
  part0_->setObjectName(QStringLiteral("part0"));
  part0_->setFixedWidth(kPart0Width);
  part0_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  part1_ = new QLabel(this);
  part1_->setObjectName(QStringLiteral("part1"));
  part1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  part1_->setTextFormat(Qt::PlainText);
  progress_ = new QProgressBar(part1_);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setFixedWidth(kProgressWidth);
  progress_->setTextVisible(true);
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->hide();
  auto* inner = new QHBoxLayout(part1_);
  inner->setContentsMargins(2, 1, 2, 1);
  inner->addStretch(1);
  inner->addWidget(progress_);
  layout->addWidget(part0_);
  layout->addWidget(part1_, 1);
  subscription_ = model_.Subscribe([this] { Refresh(); });
  readerSubscription_ = model_.SubscribeToReader([this] { RefreshProgress(); });
  tipSubscription_ = model_.SubscribeToTip([this] { RefreshTip(); });
  Refresh();
  RefreshTip();
}

void StatusBarWidget::RefreshTip() {
  const QString tip = ToQString(model_.Tip());
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(part0_)}) w->setToolTip(tip);
  // Part 1's own detail (a failure's account) goes before the bar's tooltip while it lasts.
  const std::string& detail = model_.ToolTip(1);
  part1_->setToolTip(detail.empty() ? tip : ToQString(detail));
}

void StatusBarWidget::WatchProgressOf(OrderListModel* list) {
  watched_ = list;
  connect(list, &OrderListModel::filledCountChanged, this, &StatusBarWidget::RefreshProgress);
  connect(list, &QAbstractItemModel::rowsInserted, this, &StatusBarWidget::RefreshProgress);
  connect(list, &QAbstractItemModel::rowsRemoved, this, &StatusBarWidget::RefreshProgress);
  connect(list, &QAbstractItemModel::modelReset, this, &StatusBarWidget::RefreshProgress);
  RefreshProgress();
}

void StatusBarWidget::Refresh() {
  part0_->setText(ToQString(model_.Text(0)));
  part1_->setText(ToQString(model_.Text(1)));
  RefreshTip();
  RefreshProgress();
}

void StatusBarWidget::RefreshProgress() {
  // A command that counts its own work says so in the model.
  if (model_.HasProgress()) {
    // A new value repaints the bar at once; one repaint with the next turn of the event loop
    // does, however fast the count goes.
    progress_->setUpdatesEnabled(false);
    progress_->setRange(0, model_.ProgressMaximum());
    progress_->setValue(std::min(model_.ProgressValue(), model_.ProgressMaximum()));
    progress_->setUpdatesEnabled(true);
    progress_->setVisible(true);
    return;
  }
  // The model says when the reader is at work; the list says how far it has got.
  const bool reading = watched_ && model_.DeadlineReaderRunning() && watched_->rowCount() > 0;
  if (reading) {
    progress_->setRange(0, watched_->rowCount());
    progress_->setValue(std::min(watched_->FilledCount(), watched_->rowCount()));
  }
  progress_->setVisible(reading);
}

}  // namespace rovanta
