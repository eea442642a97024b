#pragma once
// An end-to-end scenario's two sides. The parent starts this test program again as the child,
// which runs the program and acts as the seller: notes for the parent, the status text, a
// double-click on a row, the list's context menu, the part of the main window a page shows in.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/order_list_view.h"
#include "app/start_up.h"
#include "support/child_process.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace rovanta::test {

// The parent's side: a program directory holding the sandbox's endpoints.ini, and the child that
// runs the disabled test `childTest` as the sandbox's seller, its output in the artefacts
// directory under `logName`, its notes in `result`.
struct SellerChild {
  TempDir programDir;
  TempDir config;
  std::string log;
  std::string result;
  ChildProcess process;

  bool Start(const SandboxProcess& sandbox, const std::string& childTest, const std::string& logName) {
    std::filesystem::copy_file(sandbox.EndpointsIni(), programDir.File("endpoints.ini"));
    std::filesystem::create_directories(ROVANTA_E2E_ARTEFACTS);
    log = std::string(ROVANTA_E2E_ARTEFACTS) + "/" + logName;
    std::filesystem::remove(log);
    result = programDir.File("result.txt");
    return !programDir.path().empty() &&
           process.Start("/proc/self/exe", {"--gtest_filter=" + childTest, "--gtest_also_run_disabled_tests"},
                         {{"ROVANTA_E2E_PROGRAM_DIR", programDir.path()},
                          {"ROVANTA_E2E_RESULT", result},
                          {"ROVANTA_E2E_NICK", sandbox.SellerNick()},
                          {"ROVANTA_E2E_PASSWORD", sandbox.Password()},
                          {"XDG_CONFIG_HOME", config.path()},
                          {"QT_QPA_PLATFORM", "offscreen"}},
                         log);
  }

  // Waits for the child's end within `bound`: it must exit 0 and report that its checks passed.
  // `notes` receives what it reported, for the caller's own checks.
  ::testing::AssertionResult EndsCleanly(std::chrono::minutes bound, std::string& notes) {
    const std::optional<int> status = process.Wait(bound);
    notes = TempDir::Read(result);
    const auto failure = [&](const std::string& what) {
      return ::testing::AssertionFailure() << what << "\n" << notes << "\n" << TempDir::Read(log);
    };
    if (!status) return failure("the program did not end");
    if (!WIFEXITED(*status)) return failure("signal " + std::to_string(WTERMSIG(*status)));
    if (WEXITSTATUS(*status) != 0) return failure("exit status " + std::to_string(WEXITSTATUS(*status)));
    if (notes.find("checks passed\n") == std::string::npos) return failure("the checks did not pass");
    return ::testing::AssertionSuccess();
  }
};

// The child's Qt application, made as the program's own start makes it.
class ChildQtApplication {
 public:
  ChildQtApplication() : prepared_((PrepareWebEngineEnvironment(), true)), app_(argc_, argv_) {}

 private:
  bool prepared_;
  int argc_ = 1;
  char name_[8] = "rovanta";
  char* argv_[2] = {name_, nullptr};
  QApplication app_;
};

inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Lines the child leaves for the parent, which reads them after the child's end.
class Notes {
 public:
  explicit Notes(std::string path) : path_(std::move(path)) {}
  void Add(const std::string& line) const { std::ofstream(path_, std::ios::app) << line << "\n"; }

 private:
  std::string path_;
};

inline bool StatusIs(Application& app, std::string_view utf8Text) {
  return app.ShellState().main.状态条1.Text(1) == Utf8ToLocal(utf8Text);
}

inline void ClickRow(OrderListView* view, int row) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->RowRect(row).center());
}

inline void DoubleClickRow(OrderListView* view, int row) {
  ClickRow(view, row);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->RowRect(row).center());
}

// The right button over `row`: the list asks for its context menu there.
inline void ContextMenuOnRow(OrderListView* view, int row) {
  const QPoint at = view->RowRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(view->viewport(), &event);
}

// The main window's area a page in its browser can be seen in: below the title strip, above the
// status bar.
inline QRect MainWindowPageArea() { return QRect(0, 64, 925, 620 - 64); }

}  // namespace rovanta::test
