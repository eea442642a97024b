#pragma once
// A Shell logged in to the marketplace sandbox through the real HttpRequester, with a short
// time-out so that a reply that never comes costs little, and test doubles for the services.
#include <gtest/gtest.h>

#include <QUrl>
#include <chrono>
#include <memory>
#include <string>

#include "account/login_pages.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/sandbox_login.h"
#include "support/shell_services.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "text/clock.h"
#include "text/system_texts.h"

namespace rovanta::test {

// The time-outs of the requester under test. A stalled reply comes later than the total one.
inline constexpr long kConnectTimeoutMs = 1000;
inline constexpr long kTotalTimeoutMs = 1500;
inline constexpr int kStallMs = kTotalTimeoutMs + 2500;
// What a call may take beyond the time-outs of its requests: loopback TLS, decoding, the
// sanitizer build's slowness.
inline constexpr long kSlackMs = 3000;

// The bound of a handler that makes `slowRequests` requests that run into the time-out, and any
// number of others that are answered at once.
inline constexpr long BoundMs(int slowRequests) { return slowRequests * kTotalTimeoutMs + kSlackMs; }

class Stopwatch {
 public:
  long ElapsedMs() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class MarketShellTest : public testing::Test {
 protected:
  // Starts the sandbox (the default seed unless a file is given) and logs the seller in.
  void StartSandbox(const std::string& seedFile = {}) {
    HttpOptions options;
    options.connectTimeoutMs = kConnectTimeoutMs;
    options.totalTimeoutMs = kTotalTimeoutMs;
    sb = LogInToSandbox(shell, cookies, seedFile, options);
    ASSERT_TRUE(sb);
    shell.programDir = programDir.path();
    WireServices(shell, {browser, loop, program, clock, &cookies, &windows});
    shell.globals.SellerUserId = sb->SellerUserId();
    shell.globals.SellerNick = Local(sb->SellerNick());
  }

  // The seller's home page as the browser would have it after the login.
  std::string HomePage() {
    HttpRequester& r = *shell.globals.HttpRequester;
    r.Open("get", sb->Url(SandboxHost::kHome, "/my_taobao.htm"));
    r.Send();
    return r.ResponseBody();
  }

  std::string Status() const { return shell.main.状态条1.Text(1); }

  // The seller's login as the browser brings it: the home page reads the profile and the
  // account's files, queries the sold orders, reads their deadlines and starts the timers.
  void LogInThroughHomePage() {
    shell.globals.SellerNick.clear();
    shell.globals.SellerUserId.clear();
    const std::string home = sb->Url(SandboxHost::kHome, "/my_taobao.htm");
    browser.address = home;
    OnMainBeforeNavigate(shell);
    browser.Load(home, HomePage());
    OnMainDocumentLoaded(shell);
    ASSERT_EQ(Status(), Local(txt::kReadingDone));
  }

  std::unique_ptr<SandboxProcess> sb;
  TempDir programDir;
  CookieStore cookies;
  Shell shell;
  ScriptedBrowser browser;
  ManualEventLoop loop;
  RecordingProgram program;
  RecordingWindows windows;
  SystemClock clock;
};

}  // namespace rovanta::test
