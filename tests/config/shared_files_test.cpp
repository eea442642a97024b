// Two copies of the program saving in the configuration window at the same moment, one account's
// presets and two accounts' thresholds in the shared settings file: every change is kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/account_files.h"
#include "config/config_window.h"
#include "shell/shell.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

constexpr int kSaves = 150;

// One copy: kSaves presets of its own order numbers, and its account's threshold after each.
void SaveAsACopy(const std::string& dir, int copy) {
  Shell shell;
  shell.programDir = dir;
  ConfigWindowModel window;
  for (int i = 0; i < kSaves; ++i) {
    shell.globals.SellerNick = "seller";
    OnConfigWindowCreated(shell, window);
    window.编辑框1.Input(std::to_string(3188000000000000000LL + copy * 1000 + i));
    window.编辑框2.Input("preset");
    On按钮12Clicked(shell, window);
    // The other account of the same shop computer, in the same settings file.
    shell.globals.SellerNick = "shop" + std::to_string(copy);
    OnConfigWindowCreated(shell, window);
    window.编辑框5.Input(std::to_string(i % 9 + 1));
    On按钮13Clicked(shell, window);
  }
}

TEST(SharedAccountFiles, TwoCopiesSavingAtOnceLoseNothing) {
  test::TempDir dir;
  pid_t copies[2];
  for (int c = 0; c < 2; ++c) {
    copies[c] = ::fork();
    ASSERT_GE(copies[c], 0);
    if (copies[c] == 0) {
      SaveAsACopy(dir.path(), c);
      ::_exit(0);
    }
  }
  for (pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(AccountFiles(dir.path(), "seller").PresetSectionNames().size(), size_t{2 * kSaves});
  const std::string last = std::to_string((kSaves - 1) % 9 + 1);
  EXPECT_EQ(AccountFiles(dir.path(), "shop0").ReadAutoRateDaysText(), last);
  EXPECT_EQ(AccountFiles(dir.path(), "shop1").ReadAutoRateDaysText(), last);
  // The locks are files of their own beside the files they guard.
  const std::vector<std::string> entries = dir.Entries();
  for (const char* lock : {".Conifg.ini.lock", ".seller.ini.lock"}) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), lock), entries.end()) << lock;
  }
}

}  // namespace
}  // namespace rovanta
