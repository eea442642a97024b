// The built executable itself: a copy of it in any directory, under any file name, takes that
// directory as its program directory (its endpoints.ini), opens the marketplace home page in its
// browser, trusts the CA named there, and writes the browser feature values under its own name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"

namespace rovanta {
namespace {

TEST(ProgramCopy, RunsFromItsOwnDirectoryUnderItsOwnName) {
  auto sandbox = test::SandboxProcess::Start();
  ASSERT_TRUE(sandbox);
  test::TempDir dir;
  test::TempDir config;
  const std::string exe = dir.File("卖家助手");
  std::filesystem::copy_file(test::kAppExe, exe);
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  std::filesystem::copy_file(sandbox->EndpointsIni(), dir.File("endpoints.ini"));

  test::ChildProcess program;
  // Started from another working directory: only the executable's own directory counts.
  ASSERT_TRUE(program.Start(exe, {}, {{"XDG_CONFIG_HOME", config.path()}, {"QT_QPA_PLATFORM", "offscreen"}},
                            config.File("program.log"), "/"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool onLoginPage = false;
  while (!onLoginPage && program.Running() && std::chrono::steady_clock::now() < deadline) {
    onLoginPage = !sandbox->RequestsTo("login", "/member/login.jhtml").empty();
    if (!onLoginPage) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(onLoginPage) << test::TempDir::Read(config.File("program.log"));
  const auto homes = sandbox->RequestsTo("www", "/my_taobao.htm");
  ASSERT_FALSE(homes.empty());
  EXPECT_EQ(homes.front().scheme, "https");
  EXPECT_EQ(homes.front().seq, 1);  // the start address was the first thing it asked for

  const std::string registry = test::TempDir::Read(config.File("rovanta/registry.ini"));
  EXPECT_NE(registry.find("FEATURE_GPU_RENDERING]"), std::string::npos) << registry;
  EXPECT_NE(registry.find("卖家助手=dword:1"), std::string::npos) << registry;
  // Today's engines have a second version component below 8: no emulation value.
  EXPECT_EQ(registry.find("FEATURE_BROWSER_EMULATION"), std::string::npos) << registry;
  EXPECT_TRUE(program.Running());
  program.Kill();
}

}  // namespace
}  // namespace rovanta
