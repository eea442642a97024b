#pragma once
// The status bar 状态条1: part 0 (60 px) and part 1 (the rest), bound to the StatusBar model;
// beside the text of part 1 a progress bar counts the work of a long command: the count the
// model carries (the batch rating), else the orders whose deal time has been read while the
// deadline reader is at work.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "shell/controls.h"

namespace rovanta {

class OrderListModel;

class StatusBarWidget : public QWidget {
  Q_OBJECT
 public:
  StatusBarWidget(StatusBar& model, QWidget* parent);

  // The list whose filled deal times the progress bar counts.
  void WatchProgressOf(OrderListModel* list);

  QLabel* Part(int part) const { return part == 0 ? part0_ : part1_; }
  QProgressBar* Progress() const { return progress_; }

 private:
  void Refresh();
  void RefreshProgress();
  void RefreshTip();

  StatusBar& model_;
  QLabel* part0_;
  QLabel* part1_;
  QProgressBar* progress_;
  OrderListModel* watched_ = nullptr;
  Subscription subscription_;  // last two: detach before the rest goes
  Subscription readerSubscription_;
  Subscription tipSubscription_;
};

}  // namespace rovanta
