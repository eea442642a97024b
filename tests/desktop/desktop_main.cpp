// One QApplication over xcb for the whole test process, on the display of a DesktopSession.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <fstream>

#include "app/start_up.h"
#include "desktop/desktop_session.h"

namespace rovanta::test {

// Exit status and error output are dropped, so a missing tool, a failure and a timeout can all
// look like empty output; callers look for text they expect.
std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(("timeout 5 " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

DesktopSession& DesktopSession::Current() {
  static DesktopSession session;
  return session;
}

bool DesktopSession::Start(const std::string& logDir) {
  for (const char* tool : {"Xvfb", "openbox", "xprop"}) {
    // "command" is a shell builtin, which timeout cannot run by itself, hence the inner sh.
    if (RunTool(std::string("sh -c 'command -v ") + tool + "'").empty()) {
      problem_ = std::string(tool) + " is not installed (scripts/packages.txt)";
      return false;
    }
  }
  // Xvfb picks a free display and writes its number on the descriptor given.
  const std::string xvfbLog = logDir + "/xvfb.log";
  // A number left by an earlier run would be taken for the new display.
  std::remove(xvfbLog.c_str());
  if (!xvfb_.Start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"}, {},
                   xvfbLog)) {
    problem_ = "Xvfb did not start";
    return false;
  }
  std::string display;
  // One allowance for both waits: if Xvfb takes 4 s, openbox has 6 s left.
  QDeadlineTimer deadline(10000);
  while (display.empty() && !deadline.hasExpired() && xvfb_.Running()) {
    std::ifstream in(xvfbLog);
    std::string first;
    // Only a first line made of digits counts: 99 becomes ":99", while other text keeps the loop
    // waiting until Xvfb ends or time runs out.
    if (std::getline(in, first) && !first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
      display = ":" + first;
    }
    QThread::msleep(20);
  }
  if (display.empty()) {
    problem_ = "Xvfb gave no display (see " + xvfbLog + ")";
    return false;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  if (!openbox_.Start("/usr/bin/openbox", {"--sm-disable"}, {{"DISPLAY", display}}, logDir + "/openbox.log")) {
    problem_ = "openbox did not start";
    return false;
  }
  while (!deadline.hasExpired()) {
    // A started openbox may not manage windows yet. The window manager sets this root property,
    // and xprop prints a window id only once it is there.
    if (RunTool("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) {
      running_ = true;
      return true;
    }
    QThread::msleep(50);
  }
  problem_ = "openbox did not take the display";
  return false;
}

// Also called after a failed Start, which leaves the children it started running. openbox goes
// first, being a client of the Xvfb server.
void DesktopSession::Stop() {
  openbox_.Kill();
  xvfb_.Kill();
  running_ = false;
}

}  // namespace rovanta::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto& session = rovanta::test::DesktopSession::Current();
  const std::string logDir = ROVANTA_DESKTOP_ARTEFACTS;
  ::mkdir(logDir.c_str(), 0755);
  int result = 0;
  // Listing the tests (as the build does) needs no display.
  if (!::testing::GTEST_FLAG(list_tests) && session.Start(logDir)) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    rovanta::PrepareWebEngineEnvironment();
    // Local to this branch, so its X connection is closed before Stop ends the server. The
    // platform variable is set earlier because Qt reads it during construction.
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  } else {
    // Without a display the tests skip, saying why.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  session.Stop();
  return result;
}
