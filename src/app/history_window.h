#pragma once
// The window "评价记录": a normal (not modal) window over the rating history. Above, what keeps
// the history from being written, if anything, and the two charts; then the search field, the
// result, source and rule filters and the date range; then the table, newest first, fetched from
// the database as it scrolls, each row's tooltip the text its rating posted. "导出 CSV" and "导出表格（.xlsx）" write the rows the filters let through.
#include <QWidget>
#include <string>

#include "history/rating_history.h"
#include "platform/outcome.h"
#include "platform/registry.h"
#include "shell/shell.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace rovanta {

class HistoryCharts;
class HistoryTableModel;

class HistoryWindow : public QWidget {
  Q_OBJECT
 public:
  // `shell` gives 超级列表框1, AutoRateDays and the clock. The folder of the last export is kept
  // in the per-user registry file `registryPath` (empty: the user's own).
  HistoryWindow(RatingHistory& history, const Shell& shell, const std::string& registryPath = {},
                QWidget* parent = nullptr);
  ~HistoryWindow() override;

  // Reads the history anew: table (first page), charts, the problem line.
  void Refresh();
  // Back to the rows of every day, result, source and rule, with an empty search: how the window opens.
  void ClearFilters();
  // Writes the rows the filters let through to `path` (UTF-8) as CSV; false, with the reason on
  // the window, when it cannot.
  bool ExportCsv(const std::string& path);
  // The same rows as a spreadsheet file (.xlsx), likewise.
  bool ExportXlsx(const std::string& path);
  // What the export's file dialog proposes: the folder of the last export while it is still a
  // folder, else the user's documents folder, else the home folder; with the default file name.
  QString SuggestedExportPath(bool xlsx) const;
  // The filter as the controls now set it.
  HistoryFilter CurrentFilter() const;

  QLabel* ProblemLine() const { return problem_; }
  QLabel* InfoLine() const { return info_; }
  QLabel* ExportLine() const { return exported_; }
  QLabel* CountLine() const { return count_; }
  HistoryCharts* Charts() const { return charts_; }
  QLineEdit* SearchField() const { return search_; }
  QComboBox* ResultFilter() const { return result_; }
  QComboBox* SourceFilter() const { return source_; }
  QComboBox* RuleFilter() const { return rule_; }
  QCheckBox* DateRangeOn() const { return dateOn_; }
  QDateEdit* FromDate() const { return from_; }
  QDateEdit* ToDate() const { return to_; }
  QPushButton* ExportButton() const { return export_; }
  QPushButton* ExportXlsxButton() const { return exportXlsx_; }
  QTableView* Table() const { return table_; }
  HistoryTableModel* Model() const { return model_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void CreateNotices(QVBoxLayout* layout);
  QHBoxLayout* CreateFilters();
  QTableView* CreateTable();
  QHBoxLayout* CreateBottomLine();
  void Connect();
  void ApplyFilter();
  void RefreshStatus();
  void RefreshCharts();
  void RefreshCount();
  void RefreshRules();
  void ScheduleRefresh();
  bool ReportExport(const std::string& path, const Outcome& outcome, int rows);
  void ChooseAndExport(bool xlsx);
  void SizeColumns();
  void ForgetExport();

  RatingHistory& history_;
  const Shell& shell_;
  Registry registry_;
  QLabel* problem_;
  QLabel* info_;
  HistoryCharts* charts_;
  QLineEdit* search_;
  QComboBox* result_;
  QComboBox* source_;
  QComboBox* rule_;  // 全部, then the rules the history holds
  QCheckBox* dateOn_;
  QDateEdit* from_;
  QDateEdit* to_;
  QPushButton* export_;
  QPushButton* exportXlsx_;
  QLabel* count_;
  QLabel* exported_;  // how the last export went, while its rows are the ones shown
  HistoryFilter exportedFilter_;
  QTableView* table_;
  HistoryTableModel* model_;
  QTimer* refresh_;  // coalesces the history's notices of a batch into one refresh
  Subscription subscription_;  // last: detaches before the rest goes
};

}  // namespace rovanta
