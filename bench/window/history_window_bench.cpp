// Opening the window "评价记录" on a history of 100 000 and of 1 000 000 rows (goal: under
// 200 ms), from its construction to its first paint, against a bare window holding a plain table
// of the same first rows already in memory, measured side by side in each iteration (offscreen).
// Then a search typed into the open window on 1 000 000 rows, count and first page included
// (goal: under 50 ms for three characters or more), against the same count and first page read
// by a plain scan of the texts with instr, as the window read them before it had an index.
// And on 1 000 000 rows: a filter chosen, and a page fetched as the table scrolls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <chrono>
#include <iterator>
#include <map>

#include "app/history_table_model.h"
#include "app/history_window.h"
#include "app/qt_text.h"
#include "history/history_table.h"
#include "history_fixture.h"
#include "support/manual_clock.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace rovanta;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Shown and painted once: what the seller waits for.
void ShowAndPaint(QWidget& w) {
  w.resize(900, 640);
  w.show();
  QCoreApplication::processEvents();
  w.repaint();
}

// A history of `rows` ratings, made once per run and size.
const std::string& HistoryOf(int rows) {
  static std::map<int, std::string> made;
  auto it = made.find(rows);
  if (it == made.end()) {
    const std::string dir = bench::BenchDir(("window-" + std::to_string(rows)).c_str());
    bench::Fill(dir, rows);
    it = made.emplace(rows, dir).first;
  }
  return it->second;
}

// The shell the window reads: a busy shop's first list, 300 orders with their deal times.
struct Scene {
  explicit Scene(const std::string& dir) : clock(DateTime{2026, 12, 30, 12, 0, 0}) {
    shell.programDir = dir;
    shell.services.clock = &clock;
    shell.globals.SellerNick = bench::Nick();
    shell.globals.AutoRateDays = 5;
    for (int i = 0; i < 300; ++i) {
      Order order{std::to_string(3190000000000000000LL + i), "b"};
      const std::string dealTime = "2026-12-" + std::to_string(16 + i % 14) + " 10:00:00";
      order.dealTime = DealTime{ReadDateTime(dealTime), dealTime};
      shell.main.超级列表框1.InsertTop(std::move(order));
    }
    static_cast<void>(history.Use(dir, shell.globals.SellerNick));
  }
  ManualClock clock;
  Shell shell;
  RatingHistory history;
};

// The window open and painted on a history of `rows` ratings.
struct ShownWindow {
  explicit ShownWindow(int rows) : scene(HistoryOf(rows)), window(scene.history, scene.shell) { ShowAndPaint(window); }
  Scene scene;
  HistoryWindow window;
};

void BM_OpenHistoryWindowAgainstBareTable(benchmark::State& state) {
  Scene scene(HistoryOf(static_cast<int>(state.range(0))));
  Shell& shell = scene.shell;
  RatingHistory& history = scene.history;

  // The baseline's rows, made before any timing: a copy of the first page's cells.
  QStandardItemModel copy(0, kHistoryTableColumnCount);
  for (const RatingRecord& r : history.Page({}, 0, HistoryTableModel::kPageRows)) {
    QList<QStandardItem*> items;
    const auto cells = HistoryCells(r);
    for (int c = 0; c < kHistoryTableColumnCount; ++c) items << new QStandardItem(ToQString(cells[static_cast<size_t>(c)]));
    copy.appendRow(items);
  }

  double windowMs = 0, bareMs = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    {
      QWidget bare;
      auto* layout = new QVBoxLayout(&bare);
      auto* table = new QTableView(&bare);
      table->setModel(&copy);
      layout->addWidget(table);
      ShowAndPaint(bare);
      bareMs += Ms(Clock::now() - t0);
      state.PauseTiming();
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();

    t0 = Clock::now();
    {
      HistoryWindow window(history, shell);
      ShowAndPaint(window);
      windowMs += Ms(Clock::now() - t0);
      benchmark::DoNotOptimize(window.Model()->rowCount());
      state.PauseTiming();
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["window_ms"] = windowMs / n;
  state.counters["bare_table_ms"] = bareMs / n;
  state.counters["ratio"] = windowMs / bareMs;
}

// What a seller types: a whole order number, its tail, part of a buyer name, texts found
// nowhere, a two-character name (read by the scan: the index holds runs of three), and the
// digits every order number starts with (every row matches: the count is the cost).
const char* const kSearches[] = {"3188000000000512345", "512345", "买家318800000000051", "3189999",
                                 "张三丰", "张三", "31880"};

// The count and first page of a search as a plain scan of the texts reads them.
int64_t ScanCountAndPage(sqlite3* db, const std::string& utf8) {
  int64_t n = 0;
  for (const char* sql :
       {"SELECT count(*) FROM ratings WHERE instr(order_no, ?1) > 0 OR instr(buyer, ?1) > 0",
        "SELECT * FROM ratings WHERE instr(order_no, ?1) > 0 OR instr(buyer, ?1) > 0 ORDER BY id DESC LIMIT 200"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  return n;
}

void BM_SearchInOpenWindowAgainstPlainScan(benchmark::State& state) {
  const std::string utf8 = kSearches[state.range(0)];
  state.SetLabel(utf8);
  ShownWindow shown(1'000'000);
  HistoryWindow& window = shown.window;
  sqlite3* scan = nullptr;
  sqlite3_open_v2(shown.scene.history.Path().c_str(), &scan, SQLITE_OPEN_READONLY, nullptr);
  const QString text = QString::fromUtf8(utf8.c_str());
  double windowMs = 0, scanMs = 0, firstMs = -1;
  int64_t matching = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    window.SearchField()->setText(text);
    window.repaint();
    const double ms = Ms(Clock::now() - t0);
    windowMs += ms;
    if (firstMs < 0) firstMs = ms;
    matching = window.Model()->MatchCount();
    t0 = Clock::now();
    benchmark::DoNotOptimize(ScanCountAndPage(scan, utf8));
    scanMs += Ms(Clock::now() - t0);
    state.PauseTiming();
    window.SearchField()->clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  sqlite3_close(scan);
  const double n = static_cast<double>(state.iterations());
  state.counters["window_ms"] = windowMs / n;
  // The first search after the window opens, apart: a text most rows hold is counted faster
  // once the history has been read through for it.
  state.counters["first_window_ms"] = firstMs;
  state.counters["scan_ms"] = scanMs / n;
  state.counters["matching"] = static_cast<double>(matching);
}

// A filter chosen in the open window on 1 000 000 rows, count and first page included: result
// (成功, 失败), source (自动), both, and the last 30 days.
void BM_FilterInOpenWindow(benchmark::State& state) {
  struct Choice {
    const char* name;
    int result;  // index in the result box: 1 成功, 2 失败
    int source;  // index in the source box: 3 自动
    bool lastDays;
  };
  const Choice choices[] = {{"成功", 1, 0, false},
                            {"失败", 2, 0, false},
                            {"自动", 0, 3, false},
                            {"失败+自动", 2, 3, false},
                            {"30 days", 0, 0, true}};
  const Choice& c = choices[state.range(0)];
  state.SetLabel(c.name);
  ShownWindow shown(1'000'000);
  HistoryWindow& window = shown.window;
  double windowMs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    window.ResultFilter()->setCurrentIndex(c.result);
    window.SourceFilter()->setCurrentIndex(c.source);
    window.DateRangeOn()->setChecked(c.lastDays);
    window.repaint();
    windowMs += Ms(Clock::now() - t0);
    state.PauseTiming();
    window.ResultFilter()->setCurrentIndex(0);
    window.SourceFilter()->setCurrentIndex(0);
    window.DateRangeOn()->setChecked(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["window_ms"] = windowMs / static_cast<double>(state.iterations());
}

// Scrolling to the end of the rows fetched so far, a page fetched each time, on 1 000 000 rows.
void BM_ScrollOpenWindow(benchmark::State& state) {
  ShownWindow shown(1'000'000);
  HistoryWindow& window = shown.window;
  double windowMs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    window.Table()->scrollToBottom();
    QCoreApplication::processEvents();
    window.repaint();
    windowMs += Ms(Clock::now() - t0);
  }
  state.counters["window_ms"] = windowMs / static_cast<double>(state.iterations());
  state.counters["rows"] = window.Model()->rowCount();
}

}  // namespace

BENCHMARK(BM_FilterInOpenWindow)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollOpenWindow)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_OpenHistoryWindowAgainstBareTable)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_SearchInOpenWindowAgainstPlainScan)
    ->DenseRange(0, static_cast<int>(std::size(kSearches)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
