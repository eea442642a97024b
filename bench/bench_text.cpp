// Throughput of the codecs and the page-pattern helper, each against a baseline measured in the
// same run: a plain copy of the same input for the codecs (and their earlier byte-at-a-time form,
// support/codec_reference.h), one std::string::find pass over the page for the patterns. The
// table at the end gives the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "support/codec_reference.h"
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

// Item-title-like text: Chinese with marks, blanks and ASCII, in code page 936.
const std::string& LocalText() {
  static const std::string s =
      Repeat(Local("宝贝很好，物流也快！下次还来。Nice item, 5 stars & fast: 100% OK.\r\n"), kMegabyte);
  return s;
}

// The same kind of field when it is mostly ASCII (codes, addresses).
const std::string& LocalAsciiText() {
  static const std::string s =
      Repeat(Local("SKU-2017_05 color:red size=XL //img.example.com/i1/T1abc.jpg 尺码\r\n"), kMegabyte);
  return s;
}

// A UTF-8 reply page as it comes: mostly markup and script, some Chinese.
const std::string& Utf8Page() {
  static const std::string s = Repeat(
      "<div class=\"msg-box\"><h2 class=\"title\">评价成功 - 淘！我喜欢</h2>\n"
      "<script type=\"text/javascript\">var rate = {id: 12345, done: true, url: '//rate.example.com/x'};</script>\n"
      "<a class=\"btn btn-primary\" href=\"/myRate.htm?from=remark\" target=\"_self\">返回</a></div>\n",
      kMegabyte);
  return s;
}

// A reply that is Chinese text through and through.
const std::string& Utf8ChineseText() {
  static const std::string s = Repeat("评价成功，感谢您的评价。宝贝很好，物流也快！下次还来。\n", kMegabyte);
  return s;
}

// Buyer names and status texts of the sold-items page after "\\" became "%".
const std::string& EscapedText() {
  static const std::string s =
      Repeat("%u4E70%u5BB6%u5C0F%u738B_2017 %u5BF9%u65B9%u5DF2%u8BC4% tb%u7528%u623712%41", kMegabyte);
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

// A copy the way a simple codec writes: byte by byte into a growing text.
void ByteLoopBaseline(benchmark::State& state, const std::string& in) {
  for (auto _ : state) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) out.push_back(c);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

template <typename F>
void Codec(benchmark::State& state, const std::string& in, F&& codec) {
  for (auto _ : state) benchmark::DoNotOptimize(codec(in));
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

#define CODEC_BENCHES(Input, Op)                                                              \
  void BM_Copy_##Input(benchmark::State& s) { CopyBaseline(s, Input()); }                      \
  void BM_ByteLoop_##Input(benchmark::State& s) { ByteLoopBaseline(s, Input()); }              \
  void BM_##Op##_##Input(benchmark::State& s) { Codec(s, Input(), [](const std::string& in) { return Op(in); }); } \
  void BM_Before##Op##_##Input(benchmark::State& s) {                                          \
    Codec(s, Input(), [](const std::string& in) { return reference::Op(in); });                \
  }

CODEC_BENCHES(LocalText, FormUrlEncode)
CODEC_BENCHES(LocalAsciiText, FormUrlEncode)
CODEC_BENCHES(EscapedText, Unescape)
CODEC_BENCHES(Utf8Page, Utf8ToLocal)
CODEC_BENCHES(Utf8ChineseText, Utf8ToLocal)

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

#define REGISTER(name) BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(7)->DisplayAggregatesOnly(true)
#define REGISTER_CODEC(Input, Op) \
  REGISTER(BM_Copy_##Input);      \
  REGISTER(BM_ByteLoop_##Input);  \
  REGISTER(BM_##Op##_##Input);    \
  REGISTER(BM_Before##Op##_##Input)

REGISTER_CODEC(LocalText, FormUrlEncode);
REGISTER_CODEC(LocalAsciiText, FormUrlEncode);
REGISTER_CODEC(EscapedText, Unescape);
REGISTER_CODEC(Utf8Page, Utf8ToLocal);
REGISTER_CODEC(Utf8ChineseText, Utf8ToLocal);
REGISTER(BM_Find_RatingPage);
REGISTER(BM_RatingHeader_LackingLastField);
REGISTER(BM_Find_RepeatedPartialHeaders);
REGISTER(BM_RatingHeader_RepeatedPartialHeaders);
REGISTER(BM_Find_SoldItemsBlock);
REGISTER(BM_OrderPattern_All_SoldItemsBlock);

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
    const auto ms = [this](const std::string& name) {
      const auto it = times_.find(name);
      return it == times_.end() ? -1.0 : it->second * 1e3;
    };
    std::printf("\nMedians of 7 repetitions; ratio = operation time / baseline time.\n");
    std::printf("%-34s %10s %10s %8s %10s %8s %10s %8s\n", "codec on 1 MB", "time ms", "copy ms", "x copy", "loop ms",
                "x loop", "before ms", "x before");
    for (const char* row : {"FormUrlEncode_LocalText", "FormUrlEncode_LocalAsciiText", "Unescape_EscapedText",
                            "Utf8ToLocal_Utf8Page", "Utf8ToLocal_Utf8ChineseText"}) {
      const std::string name(row);
      const std::string input = name.substr(name.find('_') + 1);
      const double t = ms("BM_" + name), copy = ms("BM_Copy_" + input), loop = ms("BM_ByteLoop_" + input);
      const double before = ms("BM_Before" + name);
      if (t < 0 || copy < 0 || loop < 0 || before < 0) continue;
      std::printf("%-34s %10.3f %10.3f %8.2f %10.3f %8.2f %10.3f %8.2f\n", row, t, copy, t / copy, loop, t / loop,
                  before, t / before);
    }
    std::printf("\n%-40s %10s %10s %8s\n", "pattern on 1 MB", "time ms", "find ms", "x find");
    for (const auto& [what, baseline] : {std::pair{"BM_RatingHeader_LackingLastField", "BM_Find_RatingPage"},
                                         {"BM_RatingHeader_RepeatedPartialHeaders", "BM_Find_RepeatedPartialHeaders"},
                                         {"BM_OrderPattern_All_SoldItemsBlock", "BM_Find_SoldItemsBlock"}}) {
      const double t = ms(what), f = ms(baseline);
      if (t < 0 || f < 0) continue;
      std::printf("%-40s %10.3f %10.3f %8.2f\n", what + 3, t, f, t / f);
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
