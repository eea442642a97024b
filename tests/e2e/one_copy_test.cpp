// The built executable started twice on one program directory, as a seller double-clicking the
// icon twice: the second start brings the first copy's window to the front and ends with 0; it
// opens no browser and sends the marketplace nothing. A start on another directory runs beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "support/child_process.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"

namespace rovanta {
namespace {

struct ProgramDirectory {
  test::TempDir dir;
  std::string exe = dir.File("rovanta");
  std::string log = dir.File("diagnostic.log");

  explicit ProgramDirectory(const test::SandboxProcess& sandbox) {
    std::filesystem::copy_file(test::kAppExe, exe);
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    std::filesystem::copy_file(sandbox.EndpointsIni(), dir.File("endpoints.ini"));
  }
  bool Start(test::ChildProcess& process, const test::TempDir& config, const std::string& output) const {
    return process.Start(exe, {"--log", log},
                         {{"XDG_CONFIG_HOME", config.path()}, {"XDG_RUNTIME_DIR", config.path()},
                          {"QT_QPA_PLATFORM", "offscreen"}},
                         output, "/");
  }
};

template <typename Done>
bool WaitUntil(Done done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(OneCopyPerShop, ASecondStartShowsTheFirstWindowAndEndsWithZero) {
  auto sandbox = test::SandboxProcess::Start();
  ASSERT_TRUE(sandbox);
  test::TempDir config;
  ProgramDirectory shop(*sandbox);
  test::ChildProcess first;
  ASSERT_TRUE(shop.Start(first, config, config.File("first.out")));
  ASSERT_TRUE(WaitUntil([&] { return !sandbox->RequestsTo("login", "/member/login.jhtml").empty(); },
                        std::chrono::seconds(60)))
      << test::TempDir::Read(config.File("first.out"));
  const size_t requestsBefore = sandbox->RequestLog().size();

  test::ChildProcess second;
  ASSERT_TRUE(shop.Start(second, config, config.File("second.out")));
  const std::optional<int> status = second.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "the second start did not end";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  // The first copy, still running, was asked and brought its window up.
  EXPECT_TRUE(WaitUntil([&] { return test::TempDir::Read(shop.log).find("window shown=later-start") != std::string::npos; },
                        std::chrono::seconds(10)))
      << test::TempDir::Read(shop.log);
  EXPECT_NE(test::TempDir::Read(shop.log).find("start copy=later shown=asked"), std::string::npos);
  EXPECT_TRUE(first.Running());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const auto& request : sandbox->RequestLog()) {
    if (static_cast<size_t>(request.seq) > requestsBefore) {
      EXPECT_NE(request.path, "/my_taobao.htm") << "the second start opened a browser of its own";
    }
  }

  // Another shop on the same computer is no second copy.
  ProgramDirectory other(*sandbox);
  test::ChildProcess beside;
  ASSERT_TRUE(other.Start(beside, config, config.File("beside.out")));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(beside.Running()) << test::TempDir::Read(config.File("beside.out"));
  beside.Kill();
  first.Kill();
}

}  // namespace
}  // namespace rovanta
