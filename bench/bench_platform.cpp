// Requests per second of HttpRequester GETs of one sandbox page over loopback HTTPS, against the
// curl command-line tool fetching the same page the same number of times over one connection,
// measured side by side in each iteration. Each side starts cold: a fresh HttpRequester (new
// handle, CA files read, new connection) against a fresh curl process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using rovanta::test::SandboxHost;
using rovanta::test::SandboxProcess;

SandboxProcess* Sandbox() {
  static std::unique_ptr<SandboxProcess> sandbox = SandboxProcess::Start();
  return sandbox.get();
}

// Runs the curl tool once with `args`; false when it could not run or failed.
bool RunCurl(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_HttpRequesterVsCurlTool(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SandboxProcess* sb = Sandbox();
  if (!sb) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const std::string url = sb->Url(SandboxHost::kLogin, "/member/login.jhtml");

  // curl's config file: the page n times, each to /dev/null; transfers run one after the other
  // and share the connection.
  const std::string config = sb->StateDir() + "/bench_curl.cfg";
  {
    std::ofstream cfg(config);
    for (int i = 0; i < n; ++i) cfg << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
  }
  // The same request headers as ours where they would change the work done on the reply.
  const std::vector<std::string> curlArgs = {
      "curl", "-s", "-f", "--http1.1", "--cacert", sb->CaFile(), "--compressed", "-H",
      "Accept-Encoding: gzip, deflate", "-A", "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko",
      "--parallel-max", "1", "-K", config};

  rovanta::HttpOptions options;
  options.extraCaFile = sb->CaFile();
  double ours = 0, curl = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      rovanta::CookieStore store;
      rovanta::HttpRequester http(store, options);
      for (int i = 0; i < n; ++i) {
        http.Open("get", url, false);
        http.Send();
        bytes = http.ResponseBody().size();
        if (bytes == 0) {
          state.SkipWithError("empty reply from HttpRequester");
          return;
        }
      }
    }
    auto t1 = Clock::now();
    if (!RunCurl(curlArgs)) {
      state.SkipWithError("the curl tool failed");
      return;
    }
    auto t2 = Clock::now();
    ours += Seconds(t1 - t0);
    curl += Seconds(t2 - t1);
  }
  const double requests = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["ours_req_per_s"] = requests / ours;
  state.counters["curl_req_per_s"] = requests / curl;
  state.counters["ratio"] = curl / ours;  // rate of ours over rate of curl
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HttpRequesterVsCurlTool)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
