#pragma once
// The whole engine of a soak run (the handlers the program binds, the recording auto-rater, the
// login watch, the timers at their own intervals) against the sandbox playing a scripted stretch
// of marketplace time, on one simulated clock for both sides. Each step tells the sandbox the
// time, logs the seller in again or types the security code when the seller is back, fires the
// timers that are due and plays the browser's navigations. What the run checks it learns from
// the hooks and from the state kept here.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "history/rating_history.h"
#include "orders/refresh_orders.h"
#include "rating/rating_timers.h"
#include "rating/recording_rater.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/sandbox_login.h"
#include "support/shell_services.h"
#include "support/soak_timers.h"
#include "support/temp_dir.h"

namespace rovanta::test {

class SoakEngine {
 public:
  struct Hooks {
    // The marketplace no longer lists the order (rated elsewhere, window closed, ...).
    std::function<void(const std::string& order, const std::string& why, long long now)> orderLeft;
    // A reading met a fault on the sold-items query: it changed no list, the next one reads again.
    std::function<void()> readingMissed;
    // Around each run of the auto-rater, and each order it hands to the rater.
    std::function<void()> autoRunStarts;
    std::function<void(const std::string& order)> autoRated;
    std::function<void()> autoRunEnded;
  };

  // Starts the sandbox on `seedFile` and `scenarioFile`, wires the engine to it and logs the
  // seller in for the first time.
  void Start(const std::string& seedFile, const std::string& scenarioFile, Hooks hooks) {
    hooks_ = std::move(hooks);
    {
      std::ifstream in(scenarioFile);
      std::stringstream ss;
      ss << in.rdbuf();
      const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(ss.str())).object();
      start = EpochOf(doc["start"].toString().toStdString());
      for (const auto& h : doc["hours"].toArray())
        for (const auto& f : h.toObject()["faults"].toArray())
          ++faultsScheduled[(f.toObject()["target"].toString() + ":" + f.toObject()["kind"].toString()).toStdString()];
      sellerReturns_ = doc["sellerReturnsAfterMinutes"].toInt(20) * 60LL;
    }
    // Time-outs shorter than the program's, so a stalled reply costs seconds of the run; the
    // scenario's stalls outlast them.
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 2500;
    SandboxProcess::Options sandbox;
    sandbox.seedFile = seedFile;
    sandbox.extraArgs = {"--scenario", scenarioFile};
    sb = LogInToSandbox(shell, cookies, sandbox, options);
    ASSERT_TRUE(sb);
    options.extraCaFile = sb->CaFile();
    browserRequests = std::make_unique<HttpRequester>(cookies, options);
    shell.programDir = programDir.path();
    WireServices(shell, {browser, loop, program, clock, &cookies, &windows});
    WatchLogin(shell);

    // The program's bindings: the timers' handlers, the auto-rater recording into the history.
    RecordingOptions recording;
    recording.accountDir = [this] { return shell.programDir; };
    Rater autoRater = RecordingRater(shell, history, RatingSource::kAuto, recording);
    timers.Add("时钟1", shell.main.时钟1, [this] { On时钟1Timer(shell); });
    const Rater handOver = [this, autoRater](const Order& order, const std::string& text,
                                             const std::string& score) {
      if (hooks_.autoRated) hooks_.autoRated(order.number);
      return autoRater(order, text, score);
    };
    timers.Add("时钟2", shell.main.时钟2, [this, handOver] {
      if (hooks_.autoRunStarts) hooks_.autoRunStarts();
      On时钟2Timer(shell, handOver);
      if (hooks_.autoRunEnded) hooks_.autoRunEnded();
    });
    timers.Add("时钟3", shell.main.时钟3, [this] {
      if (RefreshMissedReading([this] { On时钟3Timer(shell); })) ++missedReadings;
    });
    timers.Add("时钟4", shell.main.时钟4, [this] { On时钟4Timer(shell); });
    TellSandbox(start);
    // The seller's first login: the browser shows the home page.
    ++logins;
    LoadInBrowser(sb->Url(SandboxHost::kHome, "/my_taobao.htm"));
    // The scenario's first reading meets a fault: the lists fill on the retry, which the run checks
    // through the auto-rater's gaps and the rating windows.
    timers.Sync(nowMs);
    PlayNavigations();
  }

  // One step of simulated time, to `now` (epoch seconds).
  void Step(long long now) {
    TellSandbox(now);
    // The seller comes back to the login page, or to the security check, a while after it showed.
    // A login lost without the marketplace ending it (a keep-alive that met a fault) waits
    // sellerReturns; one the marketplace ended waits the scenario's time.
    if (shell.session.login.IsLost()) {
      if (SellerIsBack(loginBackAt_, now)) LogInAgain();
    } else if (WaitsForSeller()) {
      if (SellerIsBack(checkAt_, now)) PassSecurityCheck();
    }
    timers.FireDue(nowMs, [this] { PlayNavigations(); });
  }

  // The browser stands on the security check: the readings wait for the seller to type the code.
  bool WaitsForSeller() const {
    return browser.visible && browser.address.find(VerificationPageText(shell.endpoints)) != std::string::npos;
  }

 private:
  static QJsonObject AnswerJson(const std::string& answer) {
    if (answer.rfind("ok ", 0) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer.substr(3))).object();
  }

  void TellSandbox(long long now) {
    clock.Set(LocalDateTime(now));
    nowMs = now * 1000;
    const QJsonObject answer = AnswerJson(sb->Command("clock " + LocalText(now)));
    ASSERT_FALSE(answer.isEmpty()) << "the sandbox refused the clock at " << LocalText(now);
    for (const auto& e : answer["events"].toArray()) {
      const QJsonObject event = e.toObject();
      if (!event["logout"].toBool()) continue;
      ++scenarioLogouts;
      marketplaceLoggedOut = true;
      loginBackAt_ = std::max(loginBackAt_, now + static_cast<long long>(event["loginAfter"].toDouble()));
    }
    for (const auto& l : answer["left"].toArray()) {
      const QJsonObject left = l.toObject();
      if (hooks_.orderLeft)
        hooks_.orderLeft(left["order"].toString().toStdString(), left["why"].toString().toStdString(), now);
    }
  }

  // Runs a refresh (or a fresh reading after a login); true when its reading met a fault on the
  // sold-items query.
  bool RefreshMissedReading(const std::function<void()>& run) {
    auto queryFaults = [this] {
      int n = 0;
      const QJsonObject met = AnswerJson(sb->Command("faults-met"));
      for (auto it = met.begin(); it != met.end(); ++it)
        if (it.key().startsWith("query:")) n += it.value().toInt();
      return n;
    };
    const int before = queryFaults();
    run();
    const bool missed = queryFaults() != before;
    if (missed && hooks_.readingMissed) hooks_.readingMissed();
    return missed;
  }

  void LoadInBrowser(const std::string& url) {
    browser.address = url;
    OnMainBeforeNavigate(shell);
    browserRequests->Open("get", url);
    browserRequests->Send();
    const std::string finalUrl = browserRequests->FinalUrl().empty() ? url : browserRequests->FinalUrl();
    browser.Load(finalUrl, browserRequests->ResponseBody());
    OnMainDocumentLoaded(shell);
  }

  // The browser follows what the handlers asked of it (the login page, the sold-items page).
  void PlayNavigations() {
    for (int i = 0; i < 4 && !browser.navigations.empty(); ++i) {
      const std::string url = browser.navigations.front();
      browser.navigations.erase(browser.navigations.begin());
      LoadInBrowser(url);
    }
    browser.navigations.clear();
    browser.calls.clear();
    loop.pauses.clear();
  }

  void LogInAgain() {
    ++logins;
    marketplaceLoggedOut = false;
    sb->LogInto(cookies);
    if (RefreshMissedReading([this] { LoadInBrowser(sb->Url(SandboxHost::kHome, "/my_taobao.htm")); }))
      ++missedReadings;
    timers.Sync(nowMs);
    PlayNavigations();
  }

  void PassSecurityCheck() {
    ++securityChecks;
    const std::string url = sb->Url(SandboxHost::kSecurity, "/query.htm");
    browser.address = url;
    OnMainBeforeNavigate(shell);
    browserRequests->Open("post", url);
    browserRequests->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    browserRequests->Send("checkCode=" + sb->SecurityCode());
    browser.Load(browserRequests->FinalUrl(), browserRequests->ResponseBody());
    OnMainDocumentLoaded(shell);
    timers.Sync(nowMs);
    PlayNavigations();
  }

  // Whether the seller, awaited at backAt (0: sellerReturns from now), is back; if so, the wait ends.
  bool SellerIsBack(long long& backAt, long long now) {
    if (backAt == 0) backAt = now + sellerReturns_;
    if (now < backAt) return false;
    backAt = 0;
    return true;
  }


 public:
  // In the order of their making: what the shell points at outlives it.
  TempDir programDir;
  CookieStore cookies;
  Shell shell;
  ScriptedBrowser browser;
  ManualEventLoop loop;
  RecordingProgram program;
  RecordingWindows windows;
  ManualClock clock{DateTime{2027, 1, 4, 8, 0, 0}};
  RatingHistory history;
  std::unique_ptr<SandboxProcess> sb;
  std::unique_ptr<HttpRequester> browserRequests;  // the browser's own fetches, on the shared cookies
  SimTimers timers;

  long long start = 0, nowMs = 0;
  std::map<std::string, int> faultsScheduled;  // "target:kind": how often the scenario schedules it
  int scenarioLogouts = 0, logins = 0, missedReadings = 0, securityChecks = 0;
  bool marketplaceLoggedOut = false;  // from a logout of the scenario to the seller's next login

 private:
  Hooks hooks_;
  long long sellerReturns_ = 20 * 60;
  long long loginBackAt_ = 0;  // when the seller logs in again; 0: not waiting
  long long checkAt_ = 0;      // when the seller types the security code; 0: not waiting
};

}  // namespace rovanta::test
