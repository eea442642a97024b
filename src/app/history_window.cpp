/*
 * Builds the window over the rating history and keeps it in step with the history and with its own
 * controls. A changed control leads to ApplyFilter, which reads the controls into a HistoryFilter
 * and hands it to the table model; the model's signals then bring the row count up to date. A
 * change in the history comes in through the subscription, renews the status lines at once and
 * starts a short timer, whose end reads rules, rows and charts anew. The two exports write by the
 * model's filter and share one result line. The widgets must exist before Connect, and Connect
 * must run before the first Refresh.
 */
#include "app/history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/history_chart.h"
#include "app/history_table_model.h"
#include "app/qt_text.h"
#include "history/day_numbers.h"
#include "history/history_table.h"
#include "history/history_texts.h"
#include "history/history_xlsx.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

QString Text(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }

// `buddy` is the control that takes the focus when the label's mnemonic key is pressed, so it has
// to be built before its label.
QLabel* LabelFor(QWidget* buddy, std::string_view text, QWidget* parent) {
  auto* label = new QLabel(Text(text), parent);
  label->setBuddy(buddy);
  return label;
}

// A filter's choices start with 全部, which sets nothing.
QComboBox* FilterBox(const QString& name, std::string_view label, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(Text(label));
  // Index 0 must stay this entry: CurrentFilter takes only an index above 0 for a choice, and
  // RefreshRules removes only what follows it.
  box->addItem(Text(txt::kHistAll));
  return box;
}

QDate ToQDate(const DateTime& t) { return QDate(t.year, t.month, t.day); }

// Month and day are padded to two digits, as in 2026-03-09, so days in this form sort as text in
// date order.
std::string DayOf(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// Decides whether the export line still describes the rows shown. A field added to HistoryFilter
// needs its comparison here too, or the line would outlive a change of that field.
bool SameRows(const HistoryFilter& a, const HistoryFilter& b) {
  return a.search == b.search && a.result == b.result && a.source == b.source && a.rule == b.rule &&
         a.fromDay == b.fromDay && a.toDay == b.toDay;
}

}  // namespace

// Keeps references to `history` and `shell`, so both must live as long as the window. Qt::Window
// makes it a window of its own even when it has a parent.
HistoryWindow::HistoryWindow(RatingHistory& history, const Shell& shell, const std::string& registryPath,
                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      shell_(shell),
      registry_(registryPath.empty() ? Registry() : Registry(registryPath)) {
  setObjectName(QStringLiteral("评价记录"));
  setWindowTitle(Text(txt::kHistoryWindowTitle));
  setAccessibleName(Text(txt::kHistoryWindowTitle));
  resize(900, 640);

  auto* layout = new QVBoxLayout(this);
  CreateNotices(layout);
  charts_ = new HistoryCharts(this);
  // The charts keep their height; what a taller window gains goes to the table, the one item here
  // with a stretch factor.
  charts_->setFixedHeight(210);
  layout->addWidget(charts_);
  layout->addLayout(CreateFilters());
  layout->addWidget(CreateTable(), 1);
  layout->addLayout(CreateBottomLine());

  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  // The timer is started only while idle and is not started over by later notices. A notice at 0
  // ms starts it, those at 40 and 120 ms find it running, and one Refresh at about 150 ms serves
  // all three; a long batch still shows progress on the way.
  refresh_->setInterval(150);
  Connect();
  // Esc closes the window, as it closes "配置".
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  // The window may go before the history; its subscription goes with it.
  subscription_ = history_.Subscribe([this] { ScheduleRefresh(); });
  // Connect has run by now, so the model's reset reaches RefreshCount and fills the count label,
  // which is empty until then.
  Refresh();
}

// The members go first, the subscription among them; the child widgets go later, in QWidget's
// destructor, so a late notice does not meet a deleted label.
HistoryWindow::~HistoryWindow() = default;

// Both labels start empty; RefreshStatus gives them their text and hides the one that has none, so
// that it takes no room.
void HistoryWindow::CreateNotices(QVBoxLayout* layout) {
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("problem"));
  problem_->setWordWrap(true);
  // Plain text, so that a message holding "<" or "&" shows as written and is not taken for markup.
  problem_->setTextFormat(Qt::PlainText);
  problem_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  layout->addWidget(problem_);
  info_ = new QLabel(this);
  info_->setObjectName(QStringLiteral("notice"));
  info_->setWordWrap(true);
  info_->setTextFormat(Qt::PlainText);
  layout->addWidget(info_);
}

// The layout returned has no parent until the constructor adds it to its own; the widgets belong
// to the window from the start.
QHBoxLayout* HistoryWindow::CreateFilters() {
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(Text(txt::kHistSearchHint));
  search_->setClearButtonEnabled(true);
  // The hint stays whole however the filters beside it share the line.
  search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(search_->placeholderText()) + 40);
  search_->setAccessibleName(Text(txt::kHistSearchLabel));
  search_->setAccessibleDescription(Text(txt::kHistSearchHint));
  result_ = FilterBox(QStringLiteral("result"), txt::kHistResultLabel, this);
  for (RatingResult r : {RatingResult::kSucceeded, RatingResult::kFailed, RatingResult::kUnknown, RatingResult::kNotRated}) {
    // The enum value travels as the item's data and CurrentFilter casts it back, so neither the
    // order nor the wording of the items matters to the filter.
    result_->addItem(Text(ResultWord(r)), static_cast<int>(r));
  }
  source_ = FilterBox(QStringLiteral("source"), txt::kHistSourceLabel, this);
  for (RatingSource s : {RatingSource::kDoubleClick, RatingSource::kBatch, RatingSource::kAuto}) {
    source_->addItem(Text(SourceWord(s)), static_cast<int>(s));
  }
  rule_ = FilterBox(QStringLiteral("rule"), txt::kHistRuleLabel, this);
  // The rules are filled in later, by RefreshRules, and the box widens to fit them.
  rule_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  dateOn_ = new QCheckBox(Text(txt::kHistDateLabel), this);
  dateOn_->setObjectName(QStringLiteral("dateRange"));
  const QDate today = ToQDate(ClockOf(shell_).Now());
  // Both ends count, so 29 days back makes a range of 30 days: 2026-03-01 to 2026-03-30.
  from_ = new QDateEdit(today.addDays(-29), this);
  to_ = new QDateEdit(today, this);
  for (QDateEdit* d : {from_, to_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Disabled until the check box is ticked; until then CurrentFilter leaves their dates out.
    d->setEnabled(false);
  }
  from_->setObjectName(QStringLiteral("from"));
  from_->setAccessibleName(Text(txt::kHistDateLabel));
  to_->setObjectName(QStringLiteral("to"));
  to_->setAccessibleName(Text(txt::kHistDateTo));
  export_ = new QPushButton(Text(txt::kHistExport), this);
  export_->setObjectName(QStringLiteral("export"));
  exportXlsx_ = new QPushButton(Text(txt::kHistExportXlsx), this);
  exportXlsx_->setObjectName(QStringLiteral("exportXlsx"));

  auto* filters = new QHBoxLayout();
  filters->addWidget(LabelFor(search_, txt::kHistSearchLabel, this));
  filters->addWidget(search_, 2);
  filters->addWidget(LabelFor(result_, txt::kHistResultLabel, this));
  filters->addWidget(result_);
  filters->addWidget(LabelFor(source_, txt::kHistSourceLabel, this));
  filters->addWidget(source_);
  filters->addWidget(LabelFor(rule_, txt::kHistRuleLabel, this));
  filters->addWidget(rule_);
  filters->addWidget(dateOn_);
  filters->addWidget(from_);
  filters->addWidget(LabelFor(to_, txt::kHistDateTo, this));
  filters->addWidget(to_);
  filters->addStretch(1);
  filters->addWidget(export_);
  filters->addWidget(exportXlsx_);
  return filters;
}

QTableView* HistoryWindow::CreateTable() {
  model_ = new HistoryTableModel(history_, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("table"));
  table_->setAccessibleName(Text(txt::kHistTableName));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(22);
  // Needs model_ and table_ set and joined: it takes the titles from the one and the fonts and
  // style from the other.
  SizeColumns();
  table_->horizontalHeader()->setStretchLastSection(true);
  return table_;
}

// Each column as wide as its longest usual text plus the cell's margins, so that a time and a
// 19-digit order number show whole; the review takes the rest. Together they fit the window's
// default width: no horizontal scroll bar, so a click never scrolls a cell's start out of view.
void HistoryWindow::SizeColumns() {
  const QFontMetrics cell(table_->font());
  const QFontMetrics header(table_->horizontalHeader()->font());
  // The style's margin plus one on either side, and 8 pixels more: a style margin of 2 gives 2 *
  // (2 + 1) + 8 = 14.
  const int margins = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
  // One sample for each column but the last, in column order. A new column needs its sample at the
  // same place; an entry left out would be null, and only the title would then be measured.
  const char* widest[kHistoryTableColumnCount - 1] = {"2026-12-30 00:00:00", "3188000000000000000", "买家名称买家名",
                                                 "好评", "双击", "失败：评价页面无回应"};
  for (int c = 0; c < kHistoryTableColumnCount - 1; ++c) {
    const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int width = std::max(cell.horizontalAdvance(QString::fromUtf8(widest[c])), header.horizontalAdvance(title));
    table_->setColumnWidth(c, width + margins);
  }
}

// Resizing sets every column but the last, so widths the user dragged are replaced when the font
// changes.
void HistoryWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) SizeColumns();  // the texts' widths changed with the face
}

QHBoxLayout* HistoryWindow::CreateBottomLine() {
  auto* bottom = new QHBoxLayout();
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("count"));
  bottom->addWidget(count_);
  exported_ = new QLabel(this);
  exported_->setObjectName(QStringLiteral("exported"));
  // The line holds a file path, whose characters must not be taken for markup.
  exported_->setTextFormat(Qt::PlainText);
  exported_->setVisible(false);
  bottom->addWidget(exported_, 1);
  return bottom;
}

void HistoryWindow::Connect() {
  // The history changed: the rows an export described may have changed with it.
  connect(refresh_, &QTimer::timeout, this, [this] {
    ForgetExport();
    Refresh();
  });

  connect(search_, &QLineEdit::textChanged, this, &HistoryWindow::ApplyFilter);
  connect(result_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(source_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(rule_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(dateOn_, &QCheckBox::toggled, this, [this](bool on) {
    from_->setEnabled(on);
    to_->setEnabled(on);
    ApplyFilter();
  });
  connect(from_, &QDateEdit::dateChanged, this, &HistoryWindow::ApplyFilter);
  connect(to_, &QDateEdit::dateChanged, this, &HistoryWindow::ApplyFilter);
  connect(export_, &QPushButton::clicked, this, [this] { ChooseAndExport(false); });
  connect(exportXlsx_, &QPushButton::clicked, this, [this] { ChooseAndExport(true); });
  // A page fetched while scrolling raises the number of rows loaded and leaves the match count as
  // it was; a reset renews both.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &HistoryWindow::RefreshCount);
  connect(model_, &QAbstractItemModel::modelReset, this, &HistoryWindow::RefreshCount);
}

// A control left at its first entry, or an unticked date range, leaves its field at the default,
// which sets no limit.
HistoryFilter HistoryWindow::CurrentFilter() const {
  HistoryFilter f;
  f.search = FromQString(search_->text());
  if (result_->currentIndex() > 0) f.result = static_cast<RatingResult>(result_->currentData().toInt());
  if (source_->currentIndex() > 0) f.source = static_cast<RatingSource>(source_->currentData().toInt());
  // Unlike result and source, the rule items carry no data: the text itself is the rule.
  if (rule_->currentIndex() > 0) f.rule = FromQString(rule_->currentText());
  if (dateOn_->isChecked()) {
    f.fromDay = DayOf(from_->date());
    f.toDay = DayOf(to_->date());
  }
  return f;
}

// The comparison is with the filter of the last export, so clearing controls that were already
// clear does not wipe the line about an unfiltered export. The model reloads even when the filter
// is the same.
void HistoryWindow::ApplyFilter() {
  const HistoryFilter filter = CurrentFilter();
  if (!SameRows(filter, exportedFilter_)) ForgetExport();
  model_->SetFilter(filter);
}

// Only the line goes. exportedFilter_ stays, and choosing that filter again does not bring the
// text back.
void HistoryWindow::ForgetExport() {
  exported_->clear();
  exported_->setVisible(false);
}

void HistoryWindow::ClearFilters() {
  // Read anew, as the day may have changed since the window was built.
  const QDate today = ToQDate(ClockOf(shell_).Now());
  // Each control would otherwise run ApplyFilter on its own change, with the others still half
  // cleared. Silenced, they lead to the one query at the end.
  for (QWidget* w : std::initializer_list<QWidget*>{search_, result_, source_, rule_, dateOn_, from_, to_}) w->blockSignals(true);
  search_->clear();
  result_->setCurrentIndex(0);
  source_->setCurrentIndex(0);
  rule_->setCurrentIndex(0);
  dateOn_->setChecked(false);
  // The check box's toggled handler, which normally does this, is silenced here.
  from_->setEnabled(false);
  to_->setEnabled(false);
  from_->setDate(today.addDays(-29));
  to_->setDate(today);
  for (QWidget* w : std::initializer_list<QWidget*>{search_, result_, source_, rule_, dateOn_, from_, to_}) w->blockSignals(false);
  ApplyFilter();
}

// Goes to the model directly and not through ApplyFilter, so it leaves the export line alone; the
// timer's handler clears that line itself.
void HistoryWindow::Refresh() {
  // A refresh still pending would only repeat the work done here.
  refresh_->stop();
  // Comes before the filter is read: a chosen rule that has left the history falls back to 全部, and
  // CurrentFilter must see that.
  RefreshRules();
  model_->SetFilter(CurrentFilter());
  RefreshStatus();
  RefreshCharts();
}

// Runs on each notice of the history. Showing the window does not itself call Refresh, so whoever
// shows it again has to.
void HistoryWindow::ScheduleRefresh() {
  // Status lines at once: a history that stopped being writable must say so without delay.
  RefreshStatus();
  // A hidden window is read anew when it is opened again.
  if (isVisible() && !refresh_->isActive()) refresh_->start();
}

void HistoryWindow::RefreshStatus() {
  problem_->setText(ToQString(history_.Problem()));
  problem_->setVisible(!history_.Problem().empty());
  problem_->setAccessibleName(problem_->text());
  // Before a login no account's history is open; the window says why it shows nothing.
  const std::string notice = shell_.globals.SellerNick.empty() ? Local(txt::kHistNoAccount) : history_.Notice();
  info_->setText(ToQString(notice));
  info_->setVisible(!notice.empty());
}

void HistoryWindow::RefreshCharts() {
  // Read once, so that both charts speak of the same day even when midnight passes during the
  // call.
  const DateTime now = ClockOf(shell_).Now();
  const std::string today = DayText(DayNumber(now));
  // Entry 0 is today: with today 2026-03-09, entry 14 stands for 2026-03-23.
  const std::vector<int> ends = RatingWindowEndsPerDay(shell_.main.超级列表框1, now, kChartDaysAhead);
  const std::optional<int> threshold =
      shell_.globals.SellerNick.empty() ? std::nullopt : std::optional<int>(shell_.globals.AutoRateDays);
  charts_->Show(today, ends, threshold, history_.PostedPerDay(today, kChartDaysBack));
}

void HistoryWindow::RefreshRules() {
  // The rule chosen stays chosen while the history still holds it.
  const QString chosen = rule_->currentIndex() > 0 ? rule_->currentText() : QString();
  // Without this, emptying the box would run ApplyFilter with the chosen rule gone for a moment,
  // reloading the table and dropping the export line. The caller sets the filter afterwards.
  const QSignalBlocker quiet(rule_);
  while (rule_->count() > 1) rule_->removeItem(1);
  for (const std::string& rule : history_.Rules()) rule_->addItem(ToQString(rule));
  // findText gives -1 for a rule that is gone, and max turns that into 0, the entry 全部.
  rule_->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, rule_->findText(chosen)));
}

// The text takes the matches first, then the rows loaded so far. With 450 matches and pages of 200
// it gets 450 and 200, then 450 and 400, then 450 and 450 as the user scrolls.
void HistoryWindow::RefreshCount() {
  const int64_t matching = model_->MatchCount();
  count_->setText(matching == 0 ? Text(txt::kHistNoRows)
                                : Text(txt::kHistRowsCounted).arg(matching).arg(model_->rowCount()));
}

// Uses the filter the model holds, so the file covers the matches the window counts, including
// those not scrolled to yet.
bool HistoryWindow::ExportCsv(const std::string& path) {
  int rows = 0;
  const Outcome written = WriteHistoryCsv(history_, model_->Filter(), path, &rows);
  return ReportExport(path, written, rows);
}

bool HistoryWindow::ExportXlsx(const std::string& path) {
  int rows = 0;
  const Outcome written = WriteHistoryXlsx(history_, model_->Filter(), path, &rows);
  return ReportExport(path, written, rows);
}

bool HistoryWindow::ReportExport(const std::string& path, const Outcome& outcome, int rows) {
  const bool written = outcome.Ok();
  const QString shown = QString::fromStdString(path);
  // The path goes in last: a "%1" inside it stays as it is, since no further arg follows to
  // replace it.
  exported_->setText(written ? Text(txt::kHistExported).arg(rows).arg(shown) : Text(txt::kHistExportFailed).arg(shown));
  exported_->setVisible(true);
  // Kept after a failure as well, so that either message stays until the filter or the history
  // changes.
  exportedFilter_ = model_->Filter();
  return written;
}

QString HistoryWindow::SuggestedExportPath(bool xlsx) const {
  // The program directory of an installed program is read-only: never proposed.
  QString folder = QString::fromStdString(registry_.ReadString(Local(txt::kExportFolderValue)));
  // A remembered folder that has since been removed or renamed gives way to the documents folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(Text(xlsx ? txt::kHistExportXlsxDefaultName : txt::kHistExportDefaultName));
}

void HistoryWindow::ChooseAndExport(bool xlsx) {
  const QString path = QFileDialog::getSaveFileName(this, Text(xlsx ? txt::kHistExportXlsx : txt::kHistExport),
                                                    SuggestedExportPath(xlsx),
                                                    Text(xlsx ? txt::kHistExportXlsxFilter : txt::kHistExportFilter));
  // The dialog was cancelled: the export line and the remembered folder stay as they are.
  if (path.isEmpty()) return;
  const bool written = xlsx ? ExportXlsx(path.toStdString()) : ExportCsv(path.toStdString());
  // A folder that took the file is the one to propose next time, in this run and the next.
  if (written) {
    // The result is dropped on purpose: the file is already written, and a folder not remembered
    // only affects the next proposal. For D:/out/a.csv the value stored is D:/out.
    static_cast<void>(
        registry_.WriteString(Local(txt::kExportFolderValue), QFileInfo(path).absolutePath().toStdString()));
  }
}

}  // namespace rovanta
