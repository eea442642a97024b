// Opening the window "评价记录" on a history of 100 000 rows (goal: under 200 ms), from its
// construction to its first paint, against a bare window holding a plain table of the same
// first rows already in memory, measured side by side in each iteration (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <chrono>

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

void BM_OpenHistoryWindowAgainstBareTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string dir = bench::BenchDir("window");
  bench::Fill(dir, rows);
  ManualClock clock(DateTime{2026, 12, 30, 12, 0, 0});
  Shell shell;
  shell.programDir = dir;
  shell.services.clock = &clock;
  shell.globals.SellerNick = bench::Nick();
  shell.globals.AutoRateDays = 5;
  // A busy shop's first list: 300 orders with their deal times.
  for (int i = 0; i < 300; ++i) {
    shell.main.超级列表框1.InsertTop({std::to_string(3190000000000000000LL + i), "b",
                                     "2026-12-" + std::to_string(16 + i % 14) + " 10:00:00", ""});
  }
  RatingHistory history;
  history.Use(dir, shell.globals.SellerNick);

  // The baseline's rows, made before any timing: a copy of the first page's cells.
  QStandardItemModel copy(0, kHistoryColumnCount);
  for (const RatingRecord& r : history.Page({}, 0, HistoryTableModel::kPageRows)) {
    QList<QStandardItem*> items;
    for (const std::string& cell : HistoryCells(r)) items << new QStandardItem(ToQString(cell));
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

}  // namespace

BENCHMARK(BM_OpenHistoryWindowAgainstBareTable)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
