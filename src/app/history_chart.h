#pragma once
// The two small charts above the history table: for each of the next 15 days how many orders of
// 超级列表框1 reach the end of their rating window, with the auto-rating threshold as a line;
// for each of the last 30 days the ratings posted, stacked by 成功 and 失败. Each chart also
// carries its numbers as an accessible description, for a screen reader.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "history/rating_history.h"

class QChartView;

namespace rovanta {

inline constexpr int kChartDaysAhead = 15;
inline constexpr int kChartDaysBack = 30;

class HistoryCharts : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryCharts(QWidget* parent = nullptr);

  // `ends[i]`: orders whose window ends on day firstDay + i ("YYYY-MM-DD"); `threshold`:
  // AutoRateDays, nullopt while no account is logged in (no line then, and the description says
  // so); `posted`: one entry per day, oldest first.
  void Show(const std::string& firstDay, const std::vector<int>& ends, std::optional<int> threshold,
            const std::vector<DayCount>& posted);

  QChartView* DueView() const { return due_; }
  QChartView* PostedView() const { return posted_; }

 private:
  QChartView* due_;
  QChartView* posted_;
};

}  // namespace rovanta
