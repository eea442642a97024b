#pragma once
// Everything a handler works on: the globals, the main window's models, the installation
// settings and the services of the running application. Handlers take a Shell&.
#include <map>
#include <string_view>
#include <string>

#include "platform/browser.h"
#include "platform/endpoints.h"
#include "platform/host.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "shell/notifier.h"
#include "shell/session.h"
#include "text/clock.h"
#include "text/market_clock.h"

namespace rovanta {

class CookieStore;

struct Services {
  Browser* 超文本浏览框1 = nullptr;
  Browser* 超文本浏览框2 = nullptr;  // set only while the secondary window exists
  EventLoop* eventLoop = nullptr;
  ProgramControl* program = nullptr;
  Clipboard* clipboard = nullptr;
  WindowOpener* windows = nullptr;
  const Clock* clock = nullptr;
  CookieStore* cookies = nullptr;
  DiagnosticLog* log = nullptr;  // the diagnostic log the seller asked for; null: none
  // The marketplace's clock, which the days left are counted on; null: `clock` stands for it.
  MarketClock* marketClock = nullptr;
};

// Tells the open windows that show a setting that one of them stored it. `By()` names the one
// that did while the notice runs: it keeps what its seller typed.
class SettingStored : public Notifier {
 public:
  void Stored(const void* by) {
    by_ = by;
    Notify();
    by_ = nullptr;
  }
  [[nodiscard]] const void* By() const { return by_; }

 private:
  const void* by_ = nullptr;
};

// Where this run keeps the account files, chosen at start-up, and the presets of an account
// whose preset file is not used, which last for the run only.
struct AccountStorage {
  std::string dir;  // no trailing separator; empty: the program directory
  std::map<std::string, std::string> presetsInMemory;  // order number -> preset text
  // What the status bar says when a reading ends while one of the account's files is refused
  // (a local text); empty when all can be used.
  std::string notice;
  bool dataDirIsLink = false;  // the data directory was refused: a symbolic link in its place
  // The threshold (自动评价时间) was stored by the configuration window or the rules window.
  SettingStored thresholdStored;
};

struct Shell {
  Globals globals;
  MainWindowModel main;
  Endpoints endpoints;
  std::string programDir;  // directory of the running executable, no trailing separator
  AccountStorage accountStorage;
  Services services;
  Session session;
};

// One line in the diagnostic log, when there is one (see diagnostic_log.h for what may go in).
inline void LogEvent(const Shell& shell, std::string_view kind, std::string_view fields) {
  if (shell.services.log) shell.services.log->Write(kind, fields);
}

// The clock the services name, else the computer's own.
[[nodiscard]] inline const Clock& ClockOf(const Shell& shell) {
  static const SystemClock kComputer;
  return shell.services.clock ? *shell.services.clock : kComputer;
}

// The clock the days left are counted on: the marketplace's when the services name one.
[[nodiscard]] inline const Clock& MarketClockOf(const Shell& shell) {
  return shell.services.marketClock ? *shell.services.marketClock : ClockOf(shell);
}

}  // namespace rovanta
