#pragma once
// An X server of its own (Xvfb on a free display) with openbox managing it, for the whole test
// process; started by main before the QApplication, which then talks to it over xcb.
#include <string>

#include "support/child_process.h"

namespace rovanta::test {

// The standard output of a shell command, which is given 5 s (the tools used here answer at once).
std::string RunTool(const std::string& command);

class DesktopSession {
 public:
  static DesktopSession& Current();

  // Starts Xvfb and openbox and points DISPLAY at them; false (with Problem()) when either is
  // missing or does not come up within a few seconds.
  bool Start(const std::string& logDir);
  bool Running() const { return running_; }
  const std::string& Problem() const { return problem_; }
  void Stop();

 private:
  ChildProcess xvfb_;
  ChildProcess openbox_;
  bool running_ = false;
  std::string problem_ = "not started";
};

}  // namespace rovanta::test
