// Throughput of the codecs and the page-pattern helper, each against a baseline measured in the
// same run: a plain copy of the same input for the codecs, one std::string::find pass over the
// page for the patterns. The table at the end gives the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "text/charset.h"
#include "text/form_url_encode.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/system_texts.h"
#include "text/unescape.h"

namespace {

using namespace rovanta;

constexpr size_t kMegabyte = 1u << 20;

std::string Repeat(const std::string& unit, size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  out.resize(size);
  return out;
}

// Review-like text: Chinese with marks, blanks and ASCII, in code page 936.
const std::string& LocalText() {
  static const std::string s =
      Repeat(Local("宝贝很好，物流也快！下次还来。Nice item, 5 stars & fast: 100% OK.\r\n"), kMegabyte);
  return s;
}

// A UTF-8 reply page: markup with Chinese text.
const std::string& Utf8Page() {
  static const std::string s =
      Repeat("<div class=\"msg\">评价成功 - 淘！我喜欢，感谢您的评价。</div>\n<a href=\"/x?id=1\">返回</a>\n", kMegabyte);
  return s;
}

// A sold-items script string after "\" became "%": escapes among plain ASCII.
const std::string& EscapedText() {
  static const std::string s =
      Repeat("{%\"buyer%\":%\"%u4E70%u5BB6%u5C0F%u738B%\",%\"text%\":%\"%u5BF9%u65B9%u5DF2%u8BC4%\",%\"n%\":12}",
             kMegabyte);
  return s;
}

std::string RatingHeaderFields() {
  return "<input name='_tb_token_' type='hidden' value='e3f1a9'>\r\n"
         "<input name=\"parentTradeId\" value=\"1234567890\">\r\n<input name=\"raterType\" value=\"1\">\r\n"
         "<input name=\"raterUid\" value=\"11\">\r\n<input name=\"ratedUid\" value=\"22\">\r\n"
         "<input name=\"bizType\" value=\"200\">\r\n<input name=\"needRateNum\" value=\"1\">\r\n"
         "<input name=\"buyerNick\" value=\"buyer\">\r\n<input name=\"sellerNick\" value=\"seller\">\r\n"
         "<input name=\"event_submit_do_create_rate\" value=\"true\">\r\n";
}

// A rating form page of 1 MB whose header lacks its last field ("action"): the fields, then
// markup up to the size.
const std::string& RatingPageLackingAction() {
  static const std::string s = [] {
    std::string page = "<html><body><form method=\"post\">\r\n" + RatingHeaderFields();
    page += Repeat("<div class=\"item\"><span name=\"rate\" value=\"1\">good</span></div>\r\n", kMegabyte - page.size());
    return page;
  }();
  return s;
}

// The hard shape for backtracking: the first ten header fields over and over.
const std::string& RepeatedPartialHeaders() {
  static const std::string s = Repeat(RatingHeaderFields(), kMegabyte);
  return s;
}

// 1 000 orders, then half-orders (user and order id, no status) up to 1 MB.
const std::string& SoldItemsBlock() {
  static const std::string s = [] {
    std::string block;
    for (int i = 0; i < 1000; ++i) {
      block += "{\\\"buyer\\\":{\\\"url\\\":\\\"//rate?userID=u" + std::to_string(i) +
               "&x=1\\\"},\\\"url\\\":\\\"//detail?biz_order_id=" + std::to_string(100000 + i) +
               "&y=2\\\",\\\"status\\\":{\\\"style\\\":\\\"t16\\\",\\\"text\\\":\\\"\\u5BF9\\u65B9\\u5DF2\\u8BC4\\\"}},";
    }
    return block + Repeat("{\\\"buyer\\\":{\\\"url\\\":\\\"//rate?userID=h&x=1\\\"},\\\"url\\\":\\\"//detail?biz_order_id=9&y=2\\\"},",
                          kMegabyte - block.size());
  }();
  return s;
}

void CopyBaseline(benchmark::State& state, const std::string& in) {
  for (auto _ : state) {
    std::string out(in.size(), '\0');
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// One find pass over the whole page: the pattern's first literal followed by a byte the page
// never holds, so every occurrence of the literal's first byte is looked at.
void FindBaseline(benchmark::State& state, const std::string& page, std::string_view pattern) {
  const std::string needle = std::string(pattern.substr(0, pattern.find_first_of("(."))) + '\x01';
  for (auto _ : state) {
    benchmark::DoNotOptimize(page.find(needle));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_Copy_LocalText(benchmark::State& s) { CopyBaseline(s, LocalText()); }
void BM_FormUrlEncode(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(FormUrlEncode(LocalText()));
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * LocalText().size()));
}
void BM_Copy_EscapedText(benchmark::State& s) { CopyBaseline(s, EscapedText()); }
void BM_Unescape(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Unescape(EscapedText()));
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * EscapedText().size()));
}
void BM_Copy_Utf8Page(benchmark::State& s) { CopyBaseline(s, Utf8Page()); }
void BM_Utf8ToLocal(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Utf8ToLocal(Utf8Page()));
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * Utf8Page().size()));
}

void BM_Find_RatingPage(benchmark::State& s) { FindBaseline(s, RatingPageLackingAction(), patterns::kRatingHeader); }
void BM_RatingHeader_LackingLastField(benchmark::State& s) {
  const PagePattern p(patterns::kRatingHeader);
  for (auto _ : s) {
    if (p.First(RatingPageLackingAction())) s.SkipWithError("unexpected match");
  }
}
void BM_Find_RepeatedPartialHeaders(benchmark::State& s) { FindBaseline(s, RepeatedPartialHeaders(), patterns::kRatingHeader); }
void BM_RatingHeader_RepeatedPartialHeaders(benchmark::State& s) {
  const PagePattern p(patterns::kRatingHeader);
  for (auto _ : s) {
    if (p.First(RepeatedPartialHeaders())) s.SkipWithError("unexpected match");
  }
}
void BM_Find_SoldItemsBlock(benchmark::State& s) { FindBaseline(s, SoldItemsBlock(), patterns::kOrder); }
void BM_OrderPattern_All_SoldItemsBlock(benchmark::State& s) {
  const PagePattern p(patterns::kOrder);
  size_t found = 0;
  for (auto _ : s) {
    const auto all = p.All(SoldItemsBlock());
    found = all.size();
    benchmark::DoNotOptimize(all.data());
  }
  s.counters["matches"] = static_cast<double>(found);
  if (found != 1000) s.SkipWithError("not all 1000 orders found");
}

BENCHMARK(BM_Copy_LocalText)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FormUrlEncode)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Copy_EscapedText)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Unescape)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Copy_Utf8Page)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Utf8ToLocal)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Find_RatingPage)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RatingHeader_LackingLastField)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Find_RepeatedPartialHeaders)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RatingHeader_RepeatedPartialHeaders)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Find_SoldItemsBlock)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_OrderPattern_All_SoldItemsBlock)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true);

// Keeps each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // The median of the repetitions: other work on the machine only ever adds time.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred && r.iterations > 0) {
        times_[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    struct Row {
      const char* what;
      const char* baseline;
      double goal;
    } rows[] = {
        {"BM_FormUrlEncode", "BM_Copy_LocalText", 10},
        {"BM_Unescape", "BM_Copy_EscapedText", 10},
        {"BM_Utf8ToLocal", "BM_Copy_Utf8Page", 10},
        {"BM_RatingHeader_LackingLastField", "BM_Find_RatingPage", 5},
        {"BM_RatingHeader_RepeatedPartialHeaders", "BM_Find_RepeatedPartialHeaders", 5},
        {"BM_OrderPattern_All_SoldItemsBlock", "BM_Find_SoldItemsBlock", 5},
    };
    std::printf("\n%-40s %12s %12s %8s %6s\n", "operation (1 MB input)", "time ms", "baseline ms", "ratio", "goal");
    for (const auto& row : rows) {
      const auto a = times_.find(row.what);
      const auto b = times_.find(row.baseline);
      if (a == times_.end() || b == times_.end()) continue;
      std::printf("%-40s %12.3f %12.3f %8.2f %5.0fx\n", row.what, a->second * 1e3, b->second * 1e3,
                  a->second / b->second, row.goal);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
