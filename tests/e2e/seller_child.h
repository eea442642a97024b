#pragma once
// A scenario that runs the program in a child process: this test program again, running one
// disabled test of its own, with the seller's facts and the program directory in its environment.
#include <QApplication>
#include <map>
#include <string>

#include "app/start_up.h"
#include "e2e/child_process.h"
#include "support/sandbox_process.h"

namespace rovanta::test {

// Starts the child for `childTest` ("Suite.DISABLED_Run"): program directory, result file (the
// child's notes), the sandbox seller's name and password, its own configuration directory, the
// offscreen platform; output to `logFile`.
inline bool StartSellerChild(ChildProcess& child, const std::string& childTest, const SandboxProcess& sandbox,
                             const std::string& programDir, const std::string& resultFile,
                             const std::string& configDir, const std::string& logFile) {
  return child.Start("/proc/self/exe", {"--gtest_filter=" + childTest, "--gtest_also_run_disabled_tests"},
                     {{"ROVANTA_E2E_PROGRAM_DIR", programDir},
                      {"ROVANTA_E2E_RESULT", resultFile},
                      {"ROVANTA_E2E_NICK", sandbox.SellerNick()},
                      {"ROVANTA_E2E_PASSWORD", sandbox.Password()},
                      {"XDG_CONFIG_HOME", configDir},
                      {"QT_QPA_PLATFORM", "offscreen"}},
                     logFile);
}

// The child's QApplication, made after the environment WebEngine needs.
class ChildQtApplication {
 public:
  ChildQtApplication() : app_((PrepareWebEngineEnvironment(), argc_), argv_) {}

 private:
  int argc_ = 1;
  char name_[8] = "rovanta";
  char* argv_[2] = {name_, nullptr};
  QApplication app_;
};

}  // namespace rovanta::test
