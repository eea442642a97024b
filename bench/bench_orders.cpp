// Filling both order lists from 2 000 sold-items pages of 15 orders (30 000 orders, pages held in
// memory) against parsing the same pages without inserting anything, in one run. Parsing is all
// of the page reading (order block, matches, decoded buyer and status texts, page number);
// filling adds finding and inserting every order. The bare pattern matching is shown as well.
// Each figure is the fastest of several repetitions, run interleaved in random order, so that
// other load on the machine disturbs the ratios as little as possible.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "text/text_between.h"
#include "support/sold_items_pages.h"
#include "orders/sold_orders.h"
#include "text/page_patterns.h"

namespace {

using namespace rovanta;

constexpr int kPages = 2000;

const std::vector<std::string>& Pages() {
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> out;
    for (int p = 1; p <= kPages; ++p) {
      std::vector<test::PageOrder> orders = test::NumberedOrders(p * 15LL, 15);
      for (size_t i = 0; i < orders.size(); ++i) {
        // A quarter rated by the buyer; buyer names with escaped Chinese characters.
        if (i % 4 == 0) orders[i].status = std::string(test::kEscapedBuyerHasRated);
        orders[i].buyer = std::string(test::kEscapedZhangSan) + std::to_string(p * 15 + i);
      }
      out.push_back(test::SoldItemsPageText(orders, p));
    }
    return out;
  }();
  return pages;
}

void BM_ParsePages(benchmark::State& state) {
  const auto& pages = Pages();
  for (auto _ : state) {
    size_t orders = 0;
    for (const auto& page : pages) orders += ParseSoldItemsPage(page).orders.size();
    benchmark::DoNotOptimize(orders);
  }
  state.counters["orders"] = 15.0 * kPages;
}

// The order block and the two patterns only: no text decoded, nothing kept.
void BM_MatchPages(benchmark::State& state) {
  const auto& pages = Pages();
  const PagePattern order(patterns::kOrder), current(patterns::kCurrentPage);
  for (auto _ : state) {
    size_t orders = 0;
    for (const auto& page : pages) {
      const std::string block = CutBetween(page, "mainOrders", "</script>");
      orders += order.All(block).size();
      benchmark::DoNotOptimize(current.First(block));
    }
    benchmark::DoNotOptimize(orders);
  }
  state.counters["orders"] = 15.0 * kPages;
}

// Times `fill` on a fresh Shell per iteration; making and dropping the Shell is not timed.
template <typename Fill>
void TimeFilling(benchmark::State& state, Fill fill) {
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = std::make_unique<Shell>();
    shell->globals.SellerUserId = "1001";
    state.ResumeTiming();
    fill(*shell);
    state.PauseTiming();
    if (shell->main.超级列表框1.RowCount() + shell->main.超级列表框2.RowCount() != 15 * kPages) {
      state.SkipWithError("lists not filled");
    }
    shell.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = 15.0 * kPages;
}

void BM_FillLists(benchmark::State& state) {
  TimeFilling(state, [](Shell& shell) {
    for (const auto& page : Pages()) FillListsFromPage(shell, page);
  });
}

// The whole paging loop, fed from memory, through to the (empty-handed) deadline reader.
void BM_QuerySoldOrders(benchmark::State& state) {
  const std::string last = test::SoldItemsPageText({}, kPages + 1);
  TimeFilling(state, [&last](Shell& shell) {
    const auto& pages = Pages();
    QuerySoldOrdersWith(shell, 1, [&](int32_t page) -> std::string { return page <= kPages ? pages[page - 1] : last; });
  });
}

constexpr int kRepetitions = 7;
BENCHMARK(BM_MatchPages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ParsePages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_FillLists)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_QuerySoldOrders)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Keeps each benchmark's fastest CPU time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        auto [it, inserted] = cpuSeconds.try_emplace(run.run_name.function_name, seconds);
        if (!inserted && seconds < it->second) it->second = seconds;
      }
    }
  }
  std::map<std::string, double> cpuSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions unless the caller says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& t = reporter.cpuSeconds;
  if (t.count("BM_MatchPages") && t.count("BM_ParsePages") && t.count("BM_FillLists") && t.count("BM_QuerySoldOrders")) {
    const double match = t.at("BM_MatchPages"), parse = t.at("BM_ParsePages"), fill = t.at("BM_FillLists"),
                 query = t.at("BM_QuerySoldOrders");
    std::printf("\n30000 orders, fastest of %d: match %.1f ms, parse %.1f ms, fill %.1f ms, query loop %.1f ms CPU"
                " (goal: fill < 2000 ms)\n", kRepetitions, match * 1e3, parse * 1e3, fill * 1e3, query * 1e3);
    std::printf("fill / parse = %.2f, query loop / parse = %.2f (goal <= 1.5); fill / match = %.2f\n", fill / parse,
                query / parse, fill / match);
  }
  return 0;
}
