/*
 * Gives a test a Shell with made-up host names, doubles for the browser, event loop, program and
 * clock, and a time that stands at noon on 10 May 2017 until the test moves it. The constructor
 * wires the doubles in before it subscribes to the status bar and the two timers. A test then runs
 * a handler and reads from the two lists what was shown and which intervals were set, in order.
 */
#pragma once
// A Shell wired to test doubles, for the order handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"
#include "support/fakes.h"
#include "support/shell_services.h"
#include "support/list_columns.h"
#include "support/manual_clock.h"
#include "text/system_texts.h"

namespace rovanta::test {

inline Endpoints TestEndpoints() {
  Endpoints e;
  e.home = "www.market.test";
  e.login = "login.market.test";
  e.security = "sec.market.test";
  e.archive = "archive.market.test";
  e.error = "err.market.test";
  e.trade = "trade.market.test";
  e.rating = "rate.market.test";
  e.avatar = "avatar.market.test";
  e.cookieDomain = "market.test";
  return e;
}

class ShellFixture : public testing::Test {
 protected:
  ShellFixture() : clock(DateTime{2017, 5, 10, 12, 0, 0}) {
    shell.endpoints = TestEndpoints();
    WireServices(shell, {browser, loop, program, clock});
    subscriptions.push_back(shell.main.状态条1.Subscribe([this] { statusTexts.push_back(shell.main.状态条1.Text(1)); }));
    subscriptions.push_back(
        shell.main.时钟1.Subscribe([this] { timerEvents.push_back("1:" + std::to_string(shell.main.时钟1.Interval())); }));
    subscriptions.push_back(
        shell.main.时钟2.Subscribe([this] { timerEvents.push_back("2:" + std::to_string(shell.main.时钟2.Interval())); }));
  }

  int StatusCount(std::string_view utf8) const {
    int n = 0;
    for (const auto& t : statusTexts) n += t == Local(utf8) ? 1 : 0;
    return n;
  }

  Shell shell;
  ScriptedBrowser browser;
  ManualEventLoop loop;
  RecordingProgram program;
  ManualClock clock;
  std::vector<std::string> statusTexts;  // part 1, every time the status bar changed
  std::vector<std::string> timerEvents;  // "1:600000", "2:0", ... in the order they were set
  // Declared last, so destroyed first: the callbacks append to the two lists above and read the
  // shell.
  std::vector<Subscription> subscriptions;
};

}  // namespace rovanta::test
