// The files the program keeps for a seller are the seller's alone, whatever the umask: the review
// texts written at the first login, the settings and presets saved in the configuration window,
// the rating history and its journal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "account/account_profile.h"
#include "config/config_window.h"
#include "history/rating_history.h"
#include "support/sandbox_shell.h"
#include "rating/rating_commands.h"
#include "rating/recording_rater.h"

namespace rovanta {
namespace {

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskScope() { ::umask(saved_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t saved_;
};

class PrivateFilesTest : public test::SandboxShellTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(PrivateFilesTest, EveryFileOfTheAccountIsCreatedForTheUserAlone) {
  Start();
  const unsigned programDirMode = ModeOf(programDir.path());
  const UmaskScope umask(GetParam());
  const std::string nick = sb->SellerNick();
  ReadAccountProfile(shell, Get(test::SandboxHost::kHome, "/my_taobao.htm"));
  ConfigWindowModel window;
  OnConfigWindowCreated(shell, window);
  window.编辑框5.Input("3");
  On按钮13Clicked(shell, window);
  window.编辑框1.Input("3188000000001234567");
  window.编辑框2.Input(Local("未收货就给差评"));
  On按钮12Clicked(shell, window);
  ASSERT_EQ(window.saveFailure.Caption(), "");
  RatingHistory history;
  ASSERT_GT(shell.main.超级列表框1.RowCount(), 0);
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, RecordingRater(shell, history, RatingSource::kDoubleClick, {}));
  ASSERT_EQ(history.Page({}, 0, 10).size(), 1u);

  for (const std::string& name : {nick + "_好评 .TXT", nick + "_差评 .TXT", std::string("Conifg.ini"), nick + ".ini",
                                  nick + "_评价记录.db", nick + "_评价记录.db-wal", nick + "_评价记录.db-shm"}) {
    EXPECT_EQ(ModeOf(programDir.File(name)), 0600u) << name << " at umask " << std::oct << GetParam();
  }
  EXPECT_EQ(ModeOf(programDir.path()), programDirMode) << "the program directory is never re-moded";

  // A file the seller made readable to others keeps the mode the seller gave it.
  ASSERT_EQ(::chmod(programDir.File("Conifg.ini").c_str(), 0644), 0);
  window.编辑框5.Input("4");
  On按钮13Clicked(shell, window);
  EXPECT_EQ(ModeOf(programDir.File("Conifg.ini")), 0644u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::Values(mode_t{022}, mode_t{0}, mode_t{0277}),
                         [](const ::testing::TestParamInfo<mode_t>& info) { return "Umask" + std::to_string(info.param); });

}  // namespace
}  // namespace rovanta
