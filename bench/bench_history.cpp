// What the rating history costs a rating: the two writes alone on a history of 100 000 rows,
// and a rating posted to the sandbox through the recording rater against the same rating
// posted bare, measured side by side in each iteration (goal: under 2 ms beside the post); and
// opening a big history of the version before the blocks of rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "history/rating_history.h"
#include "history_fixture.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "rating/recording_rater.h"
#include "rating/submit_rating.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace rovanta;
using bench::BenchDir;
using bench::Fill;
using bench::Nick;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_RecordOneRating(benchmark::State& state) {
  const std::string dir = BenchDir("record");
  Fill(dir, 100'000);
  RatingHistory history;
  static_cast<void>(history.Use(dir, Nick()));
  RatingRecord r;
  r.time = "2026-12-30 10:00:00";
  r.account = Nick();
  r.orderNumber = "3188000000012345678";
  r.buyerName = Utf8ToLocal("张三");
  r.list = Utf8ToLocal("超级列表1");
  r.score = "1";
  r.reviewText = Utf8ToLocal("欢迎光临，好评！");
  r.source = RatingSource::kAuto;
  for (auto _ : state) {
    const int64_t id = history.Begin(r);
    static_cast<void>(history.Finish(id, RatingResult::kSucceeded, {}));
    benchmark::DoNotOptimize(id);
  }
  if (!history.Problem().empty()) state.SkipWithError("the history could not be written");
}

// Opening a file of 1 000 000 rows of the version before the blocks of rows: the migration
// reads every row once to make them.
void BM_MigrateToBlocksOfRows(benchmark::State& state) {
  const std::string dir = BenchDir("migrate");
  Fill(dir, 1'000'000);
  RatingHistory history;
  for (auto _ : state) {
    state.PauseTiming();
    static_cast<void>(history.Use(dir, Nick()));
    const std::string path = history.Path();
    history.Close();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "DROP TABLE ratings_blocks; PRAGMA user_version = 3", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.ResumeTiming();
    static_cast<void>(history.Use(dir, Nick()));
    state.PauseTiming();
    history.Close();
    state.ResumeTiming();
  }
  if (!history.Problem().empty()) state.SkipWithError("the history could not be opened");
}

void BM_RecordedPostAgainstBarePost(benchmark::State& state) {
  static std::unique_ptr<test::SandboxProcess> sb =
      test::SandboxProcess::Start(std::string(test::kDataDir) + "/rating/seed.json");
  if (!sb) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const std::string dir = BenchDir("post");
  Fill(dir, 100'000);
  CookieStore cookies;
  Shell shell;
  shell.endpoints = sb->Endpoints();
  shell.programDir = dir;
  shell.globals.SellerNick = Nick();
  shell.main.超级列表框1.InsertTop({"1001", "buyer_a"});
  HttpOptions options;
  options.extraCaFile = sb->CaFile();
  shell.globals.HttpRequester = std::make_shared<HttpRequester>(cookies, options);
  RatingHistory history;
  const Rater recorded = RecordingRater(shell, history, RatingSource::kDoubleClick);
  const std::string review = Utf8ToLocal("欢迎光临，好评！");

  double bareMs = 0, recordedMs = 0;
  int failures = 0;
  for (auto _ : state) {
    // Each side rates the same order of a fresh marketplace.
    state.PauseTiming();
    sb->Reset();
    sb->LogInto(cookies);
    state.ResumeTiming();
    Clock::time_point t0 = Clock::now();
    failures += SubmitRating(shell, "1001", review, "1") == 1 ? 0 : 1;
    bareMs += Ms(Clock::now() - t0);

    state.PauseTiming();
    sb->Reset();
    sb->LogInto(cookies);
    state.ResumeTiming();
    t0 = Clock::now();
    failures += recorded(shell.main.超级列表框1.At(0), review, "1") == 1 ? 0 : 1;
    recordedMs += Ms(Clock::now() - t0);
  }
  if (failures > 0) state.SkipWithError("a rating failed");
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_post_ms"] = bareMs / n;
  state.counters["recorded_post_ms"] = recordedMs / n;
  state.counters["extra_ms"] = (recordedMs - bareMs) / n;
  state.counters["ratio"] = recordedMs / bareMs;
}

}  // namespace

BENCHMARK(BM_RecordOneRating)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MigrateToBlocksOfRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordedPostAgainstBarePost)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
