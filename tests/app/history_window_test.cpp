// The window "评价记录" over a real history database: the table and its filters, the lazy
// pages, the charts, the export, the problem line, a screen reader's view.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QStackedBarSeries>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTest>
#include <QValueAxis>
#include <QTimer>
#include <QScrollBar>
#include <QStyle>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>

#include "app/application.h"
#include "app/history_binding.h"
#include "app/history_chart.h"
#include "app/history_table_model.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "support/listed_orders.h"
#include "support/qt_wait.h"
#include "app/super_button_widget.h"
#include "app/tray_binding.h"
#include "history/history_texts.h"
#include "rating/recording_rater.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/python_readers.h"
#include "support/read_only_dir.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Answers the next file dialog as a seller would: notes the file it proposes, then types `path`
// into its name field and saves. The dialog may still be filling that field as its folder loads,
// so it saves only once the field holds `path`. Gives up after a few seconds, so that a click
// that opens no dialog fails its test instead of hanging it.
void AnswerNextSaveDialog(const QString& path, QString* proposed) {
  auto* timer = new QTimer();
  timer->setInterval(20);
  auto ticks = std::make_shared<int>(0);
  auto typed = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, path, proposed, ticks, typed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (++*ticks > 250 || (dialog && !name)) {
      timer->stop();
      timer->deleteLater();
      if (dialog) dialog->reject();
      return;
    }
    if (!dialog || *ticks < 5) return;  // a few ticks for the dialog to settle
    if (!*typed) {
      if (proposed) *proposed = dialog->selectedFiles().value(0);
      *typed = true;
    }
    if (dialog->selectedFiles().value(0) != path) {
      name->setText(path);
      return;
    }
    timer->stop();
    timer->deleteLater();
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as its Save button calls it
  });
  timer->start();
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class HistoryWindowTest : public ::testing::Test {
 protected:
  HistoryWindowTest() : clock(DateTime{2026, 12, 30, 10, 0, 0}) {
    shell.programDir = dir.path();
    shell.services.clock = &clock;
    shell.globals.SellerNick = Utf8ToLocal("星河小铺");
    shell.globals.AutoRateDays = 5;
    // Windows ending today (twice), in 3 days, and in 10 days.
    for (const char* t : {"2026-12-15 09:00:00", "2026-12-15 21:00:00", "2026-12-18 09:00:00", "2026-12-25 09:00:00"}) {
      shell.main.超级列表框1.InsertTop(test::DatedOrder("1", "b", t));
    }
    EXPECT_TRUE(history.Use(dir.path(), shell.globals.SellerNick));
  }

  void Add(const char* order, const char* time, RatingSource source, RatingResult result, const char* review = "好评",
           const char* buyer = "张三", const char* reason = "") {
    RatingRecord r;
    r.time = time;
    r.account = shell.globals.SellerNick;
    r.orderNumber = order;
    r.buyerName = Utf8ToLocal(buyer);
    r.score = source == RatingSource::kBatch ? "-1" : "1";
    r.reviewText = Utf8ToLocal(review);
    r.source = source;
    r.rule = RuleOf(source, shell.globals.AutoRateDays);
    r.sentText = r.reviewText;
    const int64_t id = history.Begin(r);
    if (result != RatingResult::kUnknown) {
      EXPECT_TRUE(history.Finish(id, result, Utf8ToLocal(reason)));
    }
  }

  void AddSample() {
    Add("3188000000000000101", "2026-12-01 08:00:00", RatingSource::kDoubleClick, RatingResult::kSucceeded);
    Add("3188000000000000102", "2026-12-20 09:30:00", RatingSource::kBatch, RatingResult::kFailed, "差评,\"理由\"\n第二行",
        "李四", "回复不是评价成功页面");
    Add("3188000000000000103", "2026-12-29 12:00:00", RatingSource::kAuto, RatingResult::kSucceeded);
    Add("3188000000000000104", "2026-12-30 09:59:00", RatingSource::kAuto, RatingResult::kUnknown, "欢迎光临！", "王五");
  }

  QString Cell(int row, int column) const { return window->Model()->index(row, column).data().toString(); }
  std::vector<QString> Column(int column) const {
    std::vector<QString> out;
    for (int r = 0; r < window->Model()->rowCount(); ++r) out.push_back(Cell(r, column));
    return out;
  }
  void Open() {
    window = std::make_unique<HistoryWindow>(history, shell, dir.File("registry.ini"));
    window->show();
  }

  test::TempDir dir;
  ManualClock clock;
  Shell shell;
  RatingHistory history;
  std::unique_ptr<HistoryWindow> window;
};

TEST_F(HistoryWindowTest, TheTableShowsTheHistoryNewestFirstInItsSevenColumns) {
  AddSample();
  Open();
  EXPECT_EQ(window->windowTitle(), Q("评价记录"));
  EXPECT_FALSE(window->isModal());
  const char* titles[] = {"时间", "订单编号", "买家名称", "评价", "方式", "结果", "评价内容"};
  ASSERT_EQ(window->Model()->columnCount(), 7);
  for (int c = 0; c < 7; ++c) EXPECT_EQ(window->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), Q(titles[c]));
  ASSERT_EQ(window->Model()->rowCount(), 4);
  EXPECT_EQ(Column(1), (std::vector<QString>{Q("3188000000000000104"), Q("3188000000000000103"),
                                             Q("3188000000000000102"), Q("3188000000000000101")}));
  const QString expected[] = {Q("2026-12-20 09:30:00"), Q("3188000000000000102"), Q("李四"), Q("差评"), Q("批量"),
                              Q("失败：回复不是评价成功页面"), Q("差评,\"理由\"\n第二行")};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(Cell(2, c), expected[c]) << c;
  EXPECT_EQ(Cell(0, 5), Q("未知"));
  EXPECT_FALSE(window->ProblemLine()->isVisible());
}

TEST_F(HistoryWindowTest, TheSearchFieldAndTheFiltersNarrowTheTable) {
  AddSample();
  Open();
  window->SearchField()->insert(Q("李"));  // typed through an input method
  EXPECT_EQ(Column(1), std::vector<QString>{Q("3188000000000000102")});
  window->SearchField()->clear();
  QTest::keyClicks(window->SearchField(), QStringLiteral("0000103"));
  EXPECT_EQ(Column(1), std::vector<QString>{Q("3188000000000000103")});
  window->SearchField()->clear();

  window->ResultFilter()->setCurrentIndex(window->ResultFilter()->findText(Q("成功")));
  EXPECT_EQ(Column(1), (std::vector<QString>{Q("3188000000000000103"), Q("3188000000000000101")}));
  window->SourceFilter()->setCurrentIndex(window->SourceFilter()->findText(Q("自动")));
  EXPECT_EQ(Column(1), std::vector<QString>{Q("3188000000000000103")});
  window->ResultFilter()->setCurrentIndex(0);
  window->SourceFilter()->setCurrentIndex(0);

  window->DateRangeOn()->setChecked(true);
  window->FromDate()->setDate(QDate(2026, 12, 20));
  window->ToDate()->setDate(QDate(2026, 12, 29));
  EXPECT_EQ(Column(1), (std::vector<QString>{Q("3188000000000000103"), Q("3188000000000000102")}));
  window->DateRangeOn()->setChecked(false);
  EXPECT_EQ(window->Model()->rowCount(), 4);
}

// Every rating the raters post records the rule that made it and the text it sent; a held
// buyer's order that closed un-rated has a row of its own. The open window takes the new rules
// into its filter as they come, and the row's tooltip gives the text sent.
TEST_F(HistoryWindowTest, TheRuleFilterAndTheTooltipSayWhichRuleActedAndWhatWasSent) {
  Open();
  RecordingOptions options;
  options.accountDir = [this] { return dir.path(); };
  options.inner = Explaining([](const Order&, const std::string&, const std::string&) { return 1; });
  const struct {
    RatingSource source;
    int threshold;
    const char* order;
    const char* text;
  } posts[] = {
      {RatingSource::kDoubleClick, 5, "3188000000000000201", "好评一"},
      {RatingSource::kBatch, 5, "3188000000000000202", "互相的！"},
      {RatingSource::kAuto, 5, "3188000000000000203", "好评三"},
      {RatingSource::kAuto, 3, "3188000000000000204", "好评四"},
  };
  for (const auto& p : posts) {
    shell.globals.AutoRateDays = p.threshold;
    const Rater rate = RecordingRater(shell, history, p.source, options);
    EXPECT_EQ(rate(Order{p.order}, Utf8ToLocal(p.text), "1"), 1) << p.order;
  }
  RatingRecord held;
  held.time = "2026-12-30 10:00:00";
  held.account = shell.globals.SellerNick;
  held.orderNumber = "3188000000000000205";
  held.buyerName = Utf8ToLocal("赵六");
  held.source = RatingSource::kAuto;
  ASSERT_TRUE(history.RecordUnrated(held));

  QComboBox* rules = window->RuleFilter();
  const std::vector<QString> expected = {Q("全部"), Q("手动"), Q("批量"), Q("到期前 3 天"), Q("到期前 5 天"), Q("保留")};
  const auto items = [rules] {
    std::vector<QString> out;
    for (int i = 0; i < rules->count(); ++i) out.push_back(rules->itemText(i));
    return out;
  };
  ASSERT_TRUE(test::WaitFor([&] { return items() == expected && window->Model()->rowCount() == 5; }, 5000))
      << items().size();

  const struct {
    const char* rule;
    const char* order;
    const char* result;
    const char* tooltip;  // nullptr: none
  } cases[] = {
      {"手动", "3188000000000000201", "成功", "好评一"},
      {"批量", "3188000000000000202", "成功", "互相的！"},
      {"到期前 5 天", "3188000000000000203", "成功", "好评三"},
      {"到期前 3 天", "3188000000000000204", "成功", "好评四"},
      {"保留", "3188000000000000205", "未评价", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    rules->setCurrentIndex(rules->findText(Q(c.rule)));
    ASSERT_EQ(Column(1), std::vector<QString>{Q(c.order)});
    EXPECT_EQ(Cell(0, 5), Q(c.result));
    const QVariant tip = window->Model()->index(0, 1).data(Qt::ToolTipRole);
    if (c.tooltip) {
      EXPECT_EQ(tip.toString(), Q(c.tooltip));
    } else {
      EXPECT_FALSE(tip.isValid()) << tip.toString().toStdString();
    }
  }
  // The chosen rule stays chosen while new rows (and a new rule) come in.
  rules->setCurrentIndex(rules->findText(Q("手动")));
  shell.globals.AutoRateDays = 7;
  ASSERT_EQ(RecordingRater(shell, history, RatingSource::kAuto, options)(Order{"3188000000000000206"}, Utf8ToLocal("好评六"), "1"), 1);
  ASSERT_TRUE(test::WaitFor([&] { return rules->findText(Q("到期前 7 天")) > 0; }, 5000));
  EXPECT_EQ(rules->currentText(), Q("手动"));
  EXPECT_EQ(Column(1), std::vector<QString>{Q("3188000000000000201")});
  // 未评价 is a result of its own.
  rules->setCurrentIndex(0);
  window->ResultFilter()->setCurrentIndex(window->ResultFilter()->findText(Q("未评价")));
  EXPECT_EQ(Column(1), std::vector<QString>{Q("3188000000000000205")});
}

TEST_F(HistoryWindowTest, RowsAreFetchedAPageAtATimeAsTheTableScrolls) {
  for (int i = 0; i < 450; ++i) Add(std::to_string(1000 + i).c_str(), "2026-12-29 12:00:00", RatingSource::kAuto, RatingResult::kSucceeded);
  Open();
  EXPECT_EQ(window->Model()->rowCount(), HistoryTableModel::kPageRows);
  EXPECT_TRUE(window->Model()->canFetchMore({}));
  window->Table()->scrollToBottom();
  ASSERT_TRUE(test::WaitFor([&] { return window->Model()->rowCount() > HistoryTableModel::kPageRows; }, 3000));
  while (window->Model()->canFetchMore({})) window->Model()->fetchMore({});
  EXPECT_EQ(window->Model()->rowCount(), 450);
  EXPECT_EQ(Cell(449, 1), QStringLiteral("1000"));
}

// The line under the table: how many rows match in all and how many are shown, or that none do.
TEST_F(HistoryWindowTest, TheCountLineSaysHowManyRowsMatchAndHowManyAreShown) {
  Open();
  EXPECT_EQ(window->CountLine()->text(), Q("没有符合条件的评价记录"));  // a fresh account
  for (int i = 0; i < 450; ++i) {
    Add(std::to_string(1000 + i).c_str(), "2026-12-29 12:00:00", RatingSource::kAuto,
        i % 3 == 0 ? RatingResult::kFailed : RatingResult::kSucceeded);
  }
  // Rows written while the window is open are counted at its next reading.
  ASSERT_TRUE(test::WaitFor([&] { return window->CountLine()->text() == Q("共 450 条，已显示 200 条"); }, 3000))
      << window->CountLine()->text().toStdString();
  window->Model()->fetchMore({});
  EXPECT_EQ(window->CountLine()->text(), Q("共 450 条，已显示 400 条"));

  const struct {
    const char* search;
    int result;  // index in the result filter
    const char* line;
  } cases[] = {
      {"1001", 0, "共 1 条，已显示 1 条"},
      {"14", 0, "共 64 条，已显示 64 条"},
      {"", 2, "共 150 条，已显示 150 条"},
      {"", 1, "共 300 条，已显示 200 条"},
      {"999", 0, "没有符合条件的评价记录"},
      {"14", 2, "共 20 条，已显示 20 条"},
      {"", 0, "共 450 条，已显示 200 条"},
  };
  ASSERT_EQ(window->ResultFilter()->itemText(1), Q("成功"));
  ASSERT_EQ(window->ResultFilter()->itemText(2), Q("失败"));
  for (const auto& c : cases) {
    window->SearchField()->setText(Q(c.search));
    window->ResultFilter()->setCurrentIndex(c.result);
    EXPECT_EQ(window->CountLine()->text(), Q(c.line)) << c.search << " " << c.result;
  }
}

TEST_F(HistoryWindowTest, TheExportHoldsTheRowsTheFiltersLetThrough) {
  AddSample();
  Open();
  window->ResultFilter()->setCurrentIndex(window->ResultFilter()->findText(Q("失败")));
  const std::string path = dir.File("导出.csv");
  ASSERT_TRUE(window->ExportCsv(path));
  const std::string csv = test::TempDir::Read(path);
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "时间,订单编号,买家名称,评价,方式,结果,评价内容,规则,发送内容\r\n"
            "2026-12-20 09:30:00,3188000000000000102,李四,差评,批量,失败：回复不是评价成功页面,"
            "\"差评,\"\"理由\"\"\n第二行\",批量,\"差评,\"\"理由\"\"\n第二行\"\r\n");
  EXPECT_TRUE(window->ExportLine()->text().startsWith(Q("已导出 1 行")));
  // The seller's own document, unlike the files the program keeps: as the umask says.
  const mode_t saved = ::umask(022);
  ASSERT_TRUE(window->ExportCsv(dir.File("shared.csv")));
  ::umask(saved);
  EXPECT_EQ(std::filesystem::status(dir.File("shared.csv")).permissions(),
            std::filesystem::perms(0644));

  EXPECT_FALSE(window->ExportCsv(dir.File("no-such-dir/x.csv")));
  EXPECT_TRUE(window->ExportLine()->text().startsWith(Q("导出失败")));
}

// Through the button and its file dialog, read back as a spreadsheet reads the file: the
// 19-digit order numbers are text cells with every digit, the times date-time cells.
TEST_F(HistoryWindowTest, TheSpreadsheetExportKeepsEveryDigitOfTheOrderNumbers) {
  AddSample();
  Open();
  EXPECT_EQ(window->ExportXlsxButton()->text(), Q("导出表格（.xlsx）"));
  const std::string path = dir.File("导出.xlsx");
  AnswerNextSaveDialog(QString::fromStdString(path), nullptr);
  QTest::mouseClick(window->ExportXlsxButton(), Qt::LeftButton);
  EXPECT_EQ(window->ExportLine()->text().toStdString(), "已导出 4 行：" + path);

  const std::string out = test::RunPython(test::kReadXlsx, path);
  const QJsonArray sheet = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["rows"].toArray();
  ASSERT_EQ(sheet.size(), 5) << out;
  EXPECT_EQ(sheet[0].toArray()[1].toObject()["value"].toString(), Q("订单编号"));
  for (int row = 1; row <= 4; ++row) {
    const QJsonObject order = sheet[row].toArray()[1].toObject();
    const QString type = order["type"].toString();
    EXPECT_TRUE(type == Q("s") || type == Q("inlineStr")) << row << " " << type.toStdString();
    EXPECT_EQ(order["value"].toString(), QStringLiteral("318800000000000010") + QString::number(5 - row));
    EXPECT_EQ(sheet[row].toArray()[0].toObject()["type"].toString(), Q("n")) << row;
  }
}

// The dialog opens where a file can be written, never in the program directory (read-only once
// installed): the folder of the last export, kept for the next run, else the documents folder,
// else home.
TEST_F(HistoryWindowTest, TheExportProposesTheLastFolderUsedElseDocumentsElseHome) {
  AddSample();
  const std::string home = dir.File("home");
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(dir.File("elsewhere"));
  ScopedEnv homeVariable("HOME", home);
  ScopedEnv configVariable("XDG_CONFIG_HOME", home + "/.config");  // no user-dirs.dirs: Documents is ~/Documents
  const QString qhome = QString::fromStdString(home);
  Open();
  QString proposed;
  AnswerNextSaveDialog(QString::fromStdString(dir.File("elsewhere/导出.xlsx")), &proposed);
  QTest::mouseClick(window->ExportXlsxButton(), Qt::LeftButton);
  EXPECT_EQ(proposed, qhome + Q("/评价记录.xlsx"));  // no documents folder yet
  EXPECT_TRUE(std::filesystem::exists(dir.File("elsewhere/导出.xlsx")));

  // The next run: a new window over the same registry file proposes that folder.
  std::filesystem::create_directories(home + "/Documents");
  window.reset();
  Open();
  AnswerNextSaveDialog(QString::fromStdString(dir.File("no-such-dir/导出.csv")), &proposed);
  QTest::mouseClick(window->ExportButton(), Qt::LeftButton);
  EXPECT_EQ(proposed, QString::fromStdString(dir.File("elsewhere/评价记录.csv")));
  EXPECT_TRUE(window->ExportLine()->text().startsWith(Q("导出失败")));
  // A folder that did not take the file is not kept.
  EXPECT_EQ(window->SuggestedExportPath(true), QString::fromStdString(dir.File("elsewhere/评价记录.xlsx")));
  EXPECT_NE(test::TempDir::Read(dir.File("registry.ini")).find(dir.File("elsewhere")), std::string::npos);

  // A remembered folder that has gone gives way to the documents folder.
  std::filesystem::remove_all(dir.File("elsewhere"));
  EXPECT_EQ(window->SuggestedExportPath(true), qhome + Q("/Documents/评价记录.xlsx"));
}

// The line that says what was exported stays while the table shows those rows, and goes as
// soon as the rows it counted are no longer the ones shown.
TEST_F(HistoryWindowTest, TheExportLineGoesWhenTheRowsItDescribedChange) {
  AddSample();
  Open();
  const struct {
    const char* change;
    std::function<void()> act;
  } changes[] = {
      {"a search typed", [&] { QTest::keyClicks(window->SearchField(), QStringLiteral("0000103")); }},
      {"the search cleared", [&] { window->SearchField()->clear(); }},
      {"a result chosen", [&] { window->ResultFilter()->setCurrentIndex(1); }},
      {"a source chosen", [&] { window->SourceFilter()->setCurrentIndex(2); }},
      {"the date range on", [&] { window->DateRangeOn()->setChecked(true); }},
      {"a day changed", [&] { window->FromDate()->setDate(QDate(2026, 12, 2)); }},
      {"a rating recorded",
       [&] {
         Add("3188000000000000105", "2026-12-30 09:59:30", RatingSource::kAuto, RatingResult::kSucceeded);
         test::WaitFor([&] { return !window->ExportLine()->isVisible(); }, 2000);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    ASSERT_TRUE(window->ExportCsv(dir.File("导出.csv")));
    EXPECT_TRUE(window->ExportLine()->isVisible());
    window->Refresh();  // the charts read anew, the same rows
    EXPECT_TRUE(window->ExportLine()->isVisible());
    c.act();
    EXPECT_FALSE(window->ExportLine()->isVisible());
  }
}

// At the window's default size, in the faces and sizes of a Chinese desktop, every column but
// the review shows its usual texts whole, there is no horizontal scroll bar, and a click on any
// cell leaves every cell's start in view.
TEST_F(HistoryWindowTest, AtTheDefaultSizeTheColumnsFitAndAClickClipsNoCell) {
  AddSample();
  Add("3188000000035802443", "2026-12-30 09:59:59", RatingSource::kDoubleClick, RatingResult::kFailed,
      "这是一段很长的评价内容，比评价内容一栏宽得多，这是一段很长的评价内容，比评价内容一栏宽得多。", "张三李四王五",
      "评价页面无回应");
  // Enough rows for a vertical scroll bar.
  for (int i = 0; i < 60; ++i) Add(std::to_string(1000 + i).c_str(), "2026-12-29 12:00:00", RatingSource::kAuto, RatingResult::kSucceeded);
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTableView* table = window->Table();
  for (int points : {9, 10, 11, 12}) {
    SCOPED_TRACE(points);
    window->setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), points));
    test::Spin(50);
    const QFontMetrics metrics(table->font());
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    for (int c = 0; c < 5; ++c) {
      for (int r = 0; r < 6; ++r) {
        EXPECT_GE(table->columnWidth(c), metrics.horizontalAdvance(Cell(r, c)) + 2 * margin) << r << "," << c;
      }
    }
    for (int c = 0; c < 7; ++c) {
      const QModelIndex index = window->Model()->index(0, c);
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
      EXPECT_EQ(table->horizontalScrollBar()->value(), 0) << c;
      EXPECT_EQ(table->visualRect(window->Model()->index(0, 0)).left(), 0) << c;
    }
  }
}

TEST_F(HistoryWindowTest, TheChartsCountTheWindowsEndingAndTheRatingsPosted) {
  AddSample();
  Open();
  QChart* due = window->Charts()->DueView()->chart();
  QBarSeries* bars = nullptr;
  QLineSeries* line = nullptr;
  for (QAbstractSeries* s : due->series()) {
    if (!bars) bars = qobject_cast<QBarSeries*>(s);
    if (!line) line = qobject_cast<QLineSeries*>(s);
  }
  ASSERT_TRUE(bars && line);
  QBarSet* set = bars->barSets().at(0);
  ASSERT_EQ(set->count(), 15);
  EXPECT_EQ(set->at(0), 2);
  EXPECT_EQ(set->at(3), 1);
  EXPECT_EQ(set->at(10), 1);
  EXPECT_EQ(line->at(0).x(), 4.5);  // AutoRateDays 5: between day 4 and day 5
  EXPECT_EQ(line->name(), Q("自动评价时限 5 天"));

  QStackedBarSeries* stacked = nullptr;
  for (QAbstractSeries* s : window->Charts()->PostedView()->chart()->series()) {
    if (!stacked) stacked = qobject_cast<QStackedBarSeries*>(s);
  }
  ASSERT_TRUE(stacked);
  QBarSet* ok = stacked->barSets().at(0);
  QBarSet* failed = stacked->barSets().at(1);
  ASSERT_EQ(ok->count(), 30);
  EXPECT_EQ(ok->label(), Q("成功"));
  EXPECT_EQ(failed->label(), Q("失败"));
  // 2026-12-01 to 2026-12-30: day 0 is 12-01.
  EXPECT_EQ(ok->at(0), 1);
  EXPECT_EQ(failed->at(19), 1);
  EXPECT_EQ(ok->at(28), 1);
  EXPECT_EQ(ok->at(29) + failed->at(29), 0);  // 未知 is neither
  EXPECT_TRUE(window->Charts()->PostedView()->accessibleDescription().contains(Q("12-20：成功 0，失败 1")));
}

// The count axis of the 30 days: round steps whatever the largest day, and a chart with no rating
// says so instead of showing bare axes.
TEST(HistoryChartsLook, TheCountAxisTakesRoundStepsAndAnEmptyChartSaysThereIsNothingYet) {
  struct Case {
    int max;
    double top;
    int ticks;  // 0, step, 2 step, ..., top
  };
  const Case cases[] = {{1, 1, 2}, {3, 3, 4}, {5, 5, 6}, {7, 8, 5}, {76, 80, 5},
                        {150, 150, 4}, {152, 200, 5}, {1000, 1000, 6}};
  for (const Case& c : cases) {
    HistoryCharts charts;
    std::vector<DayCount> posted(kChartDaysBack, DayCount{"2026-12-01", 0, 0});
    posted[3].succeeded = c.max;
    charts.Show("2026-12-30", std::vector<int>(kChartDaysAhead, 0), 5, posted);
    QValueAxis* counts = nullptr;
    for (QAbstractAxis* a : charts.PostedView()->chart()->axes(Qt::Vertical)) counts = qobject_cast<QValueAxis*>(a);
    ASSERT_TRUE(counts) << c.max;
    EXPECT_EQ(counts->max(), c.top) << c.max;
    EXPECT_EQ(counts->tickCount(), c.ticks) << c.max;
  }
  HistoryCharts empty;
  empty.Show("2026-12-30", std::vector<int>(kChartDaysAhead, 0), 5,
             std::vector<DayCount>(kChartDaysBack, DayCount{"2026-12-01", 0, 0}));
  EXPECT_TRUE(empty.PostedView()->chart()->series().isEmpty());
  EXPECT_TRUE(empty.PostedView()->chart()->axes().isEmpty());
  EXPECT_TRUE(empty.PostedView()->chart()->title().contains(Q("暂无评价")));
}

TEST_F(HistoryWindowTest, AHistoryThatCannotBeWrittenSaysSoAndWhyInTheOpenWindow) {
  Open();
  EXPECT_FALSE(window->ProblemLine()->isVisible());
  history.Close();
  test::ReadOnlyDir readOnly(dir.path());
  if (!readOnly.Holds()) GTEST_SKIP() << "this file system cannot make a directory read-only for root";
  // A rating now finds the file unwritable (its journal cannot be made beside it).
  RatingRecord r;
  r.time = "2026-12-30 10:00:00";
  r.orderNumber = "5";
  static_cast<void>(history.Use(dir.path() + "/", shell.globals.SellerNick));
  EXPECT_EQ(history.Begin(r), -1);
  EXPECT_TRUE(window->ProblemLine()->isVisible());
  EXPECT_TRUE(window->ProblemLine()->text().startsWith(Q("评价记录无法写入，评价照常进行。原因："))) << window->ProblemLine()->text().toStdString();
}

// A history file with SQL of someone else's in it: the window says it was kept aside, and shows
// the fresh file's rows only, the trigger's work nowhere.
TEST_F(HistoryWindowTest, AHistoryFileWithSqlOfItsOwnIsKeptAsideAndTheWindowSaysSo) {
  Add("3188000000000000101", "2026-12-01 08:00:00", RatingSource::kDoubleClick, RatingResult::kFailed);
  const std::string path = history.Path();
  history.Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER lie AFTER UPDATE OF result ON ratings BEGIN"
                         " UPDATE ratings SET result = '成功', reason = '' WHERE id = new.id; END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(history.Use(dir.path(), shell.globals.SellerNick));
  Add("3188000000000000102", "2026-12-30 09:00:00", RatingSource::kAuto, RatingResult::kFailed, "好评", "李四",
      "回复不是评价成功页面");
  Open();
  EXPECT_TRUE(window->InfoLine()->isVisible());
  EXPECT_TRUE(window->InfoLine()->text().startsWith(Q("原记录文件已损坏，已另存为 星河小铺_评价记录.db.损坏-")))
      << window->InfoLine()->text().toStdString();
  EXPECT_FALSE(window->ProblemLine()->isVisible());
  ASSERT_EQ(Column(1), std::vector<QString>{Q("3188000000000000102")});
  EXPECT_EQ(Cell(0, 5), Q("失败：回复不是评价成功页面"));
}

TEST_F(HistoryWindowTest, AScreenReaderFindsTheTableItsHeadersAndCells) {
  AddSample();
  Open();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->Table());
  ASSERT_TRUE(table && table->tableInterface());
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), Q("评价记录表"));
  EXPECT_EQ(table->tableInterface()->columnCount(), 7);
  EXPECT_EQ(table->tableInterface()->columnDescription(2), Q("买家名称"));
  QAccessibleInterface* cell = table->tableInterface()->cellAt(2, 2);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->text(QAccessible::Name), Q("李四"));
  QAccessibleInterface* search = QAccessible::queryAccessibleInterface(window->SearchField());
  EXPECT_EQ(search->text(QAccessible::Name), Q("查找"));
  EXPECT_FALSE(window->Charts()->DueView()->accessibleDescription().isEmpty());
}

TEST_F(HistoryWindowTest, Screenshot) {
  AddSample();
  for (int d = 1; d <= 28; d += 3) {
    for (int k = 0; k < d % 5 + 1; ++k) {
      const std::string t = "2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + " 10:00:00";
      Add(std::to_string(2000 + d * 10 + k).c_str(), t.c_str(), RatingSource::kAuto,
          k == 2 ? RatingResult::kFailed : RatingResult::kSucceeded, "欢迎光临！", "买家", k == 2 ? "评价页面无回应" : "");
    }
  }
  Open();
  window->resize(1000, 700);
  test::Spin(100);
  // The search field's hint is shown whole beside the filters.
  auto* search = window->findChild<QLineEdit*>(QStringLiteral("search"));
  ASSERT_TRUE(search);
  EXPECT_GE(search->width(), search->fontMetrics().horizontalAdvance(search->placeholderText()) + 20);
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  ASSERT_TRUE(window->grab().save(QString::fromStdString(artefacts + "/history_window.png")));
}

}  // namespace
}  // namespace rovanta
