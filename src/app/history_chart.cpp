#include "app/history_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cstdlib>

#include "app/qt_text.h"
#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

QString Text(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }

// The chart view owns the chart it shows but gives up the one it showed before: that one goes.
void Replace(QChartView* view, QChart* chart) {
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

// "12-30" of "2026-12-30", for the descriptions.
QString ShortDay(const std::string& day) { return QString::fromStdString(day.size() >= 10 ? day.substr(5, 5) : day); }
// "30" of "2026-12-30": thirty full dates do not fit under a small chart's bars.
QString DayOfMonth(const std::string& day) {
  return QString::number(day.size() >= 10 ? std::atoi(day.substr(8, 2).c_str()) : 0);
}

QChartView* MakeView(QWidget* parent, const QString& name) {
  auto* view = new QChartView(parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setObjectName(name);
  view->setAccessibleName(name);
  view->setFocusPolicy(Qt::StrongFocus);  // reachable by the keyboard, so its description is read
  return view;
}

QFont Sized(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart();
  chart->setTitle(title);
  chart->setTitleFont(Sized(chart->titleFont(), 12));
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setAnimationOptions(QChart::NoAnimation);
  return chart;
}

QBarCategoryAxis* DayAxis(const QStringList& days) {
  auto* axis = new QBarCategoryAxis();
  axis->append(days);
  axis->setLabelsFont(Sized(axis->labelsFont(), 8));
  axis->setTruncateLabels(false);
  return axis;
}

// Round steps (1, 2 or 5 times a power of ten), at most five of them up to the top.
QValueAxis* CountAxis(int max) {
  int step = 1;
  for (int power = 1; (max + step - 1) / step > 5; power *= 10) {
    for (int m : {1, 2, 5}) {
      step = m * power;
      if ((max + step - 1) / step <= 5) break;
    }
  }
  const int top = std::max(1, (max + step - 1) / step) * step;
  auto* axis = new QValueAxis();
  axis->setRange(0, top);
  axis->setLabelFormat("%d");
  axis->setTickCount(top / step + 1);
  axis->setLabelsFont(Sized(axis->labelsFont(), 9));
  return axis;
}

// The bars with a day under each and the count beside; gives the count axis.
QValueAxis* AddBars(QChart* chart, QAbstractBarSeries* bars, const QStringList& days, int max) {
  chart->addSeries(bars);
  QBarCategoryAxis* dayAxis = DayAxis(days);
  QValueAxis* countAxis = CountAxis(max);
  chart->addAxis(dayAxis, Qt::AlignBottom);
  chart->addAxis(countAxis, Qt::AlignLeft);
  bars->attachAxis(dayAxis);
  bars->attachAxis(countAxis);
  return countAxis;
}

}  // namespace

HistoryCharts::HistoryCharts(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  due_ = MakeView(this, Text(txt::kChartDueName));
  posted_ = MakeView(this, Text(txt::kChartPostedTitle));
  layout->addWidget(due_, 1);
  layout->addWidget(posted_, 2);
}

void HistoryCharts::Show(const std::string& firstDay, const std::vector<int>& ends, std::optional<int> threshold,
                         const std::vector<DayCount>& posted) {
  // Next days: one bar per day, the threshold as an upright line between the days it splits.
  QChart* due = NewChart(Text(txt::kChartDueTitle));
  const std::optional<int64_t> first = DayNumberOf(firstDay);
  QStringList days;
  QString dueText;
  auto* dueSet = new QBarSet(Text(txt::kChartDueSet));
  int dueMax = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    const std::string dayText = first ? DayText(*first + static_cast<int64_t>(i)) : std::string();
    const QString day = ShortDay(dayText);
    days << DayOfMonth(dayText);
    *dueSet << ends[i];
    dueMax = std::max(dueMax, ends[i]);
    dueText += Text(txt::kChartDueDay).arg(day).arg(ends[i]);
  }
  auto* dueBars = new QBarSeries();
  dueBars->append(dueSet);
  QValueAxis* dueCounts = AddBars(due, dueBars, days, dueMax);

  if (threshold) {
    // The line sits on a hidden axis that spans the categories edge to edge.
    const double x = std::clamp(*threshold - 0.5, -0.5, static_cast<double>(ends.size()) - 0.5);
    auto* line = new QLineSeries();
    line->setName(Text(txt::kChartThreshold).arg(*threshold));
    line->append(x, 0);
    line->append(x, std::max(1, dueMax));
    QPen pen(QColor(220, 40, 40));
    pen.setWidth(2);
    line->setPen(pen);
    due->addSeries(line);
    auto* lineX = new QValueAxis();
    lineX->setRange(-0.5, static_cast<double>(ends.size()) - 0.5);
    lineX->setVisible(false);
    due->addAxis(lineX, Qt::AlignBottom);
    line->attachAxis(lineX);
    line->attachAxis(dueCounts);
  }
  Replace(due_, due);
  due_->setAccessibleDescription(dueText + (threshold ? Text(txt::kChartThreshold).arg(*threshold)
                                                      : Text(txt::kChartNoAccount)));

  // Last days: 成功 and 失败 stacked per day.
  QChart* chart = NewChart(Text(txt::kChartPostedTitle));
  auto* ok = new QBarSet(Text(txt::kResultSucceeded));
  auto* failed = new QBarSet(Text(txt::kResultFailed));
  ok->setColor(QColor(60, 160, 80));
  failed->setColor(QColor(210, 60, 50));
  QStringList postedDays;
  QString postedText;
  int postedMax = 0;
  for (const DayCount& d : posted) {
    postedDays << DayOfMonth(d.day);
    *ok << d.succeeded;
    *failed << d.failed;
    postedMax = std::max(postedMax, d.succeeded + d.failed);
    if (d.succeeded + d.failed > 0) postedText += Text(txt::kChartPostedDay).arg(ShortDay(d.day)).arg(d.succeeded).arg(d.failed);
  }
  if (postedMax == 0) {
    // Bare axes would read as a chart of zeros: the chart says there is nothing yet.
    delete ok;
    delete failed;
    chart->setTitle(Text(txt::kChartPostedTitle) + Text(txt::kChartEmptySuffix));
    chart->legend()->hide();
  } else {
    auto* stacked = new QStackedBarSeries();
    stacked->append(ok);
    stacked->append(failed);
    AddBars(chart, stacked, postedDays, postedMax);
  }
  Replace(posted_, chart);
  posted_->setAccessibleDescription(postedText.isEmpty() ? Text(txt::kChartPostedNone) : postedText);
}

}  // namespace rovanta
