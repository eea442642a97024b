// What the configuration window tells the seller about where the files are and about a change
// that did not reach its file, and what it keeps when a write fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "config/account_dir.h"
#include "config/config_window.h"
#include "support/file_rights.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

class ConfigSavingTest : public ::testing::Test {
 protected:
  ConfigSavingTest() {
    shell.programDir = tmp.File("prog");
    std::filesystem::create_directory(shell.programDir);
    LogIn(Local("卖家甲"));
  }
  ~ConfigSavingTest() override { ::chmod(shell.programDir.c_str(), 0755); }

  void LogIn(const std::string& nick) {
    shell.globals.SellerNick = nick;
    shell.globals.GeneralGoodReview = Local("欢迎光临！");
    shell.globals.GeneralBadReview = Local("互相的！");
    shell.globals.AutoRateDays = 7;
  }
  // The program directory turns read-only after the account's files were written once.
  void MakeReadOnly() { ASSERT_EQ(::chmod(shell.programDir.c_str(), 0555), 0); }
  std::string Read(const std::string& name) const { return test::TempDir::Read(shell.programDir + "/" + name); }

  test::TempDir tmp;
  Shell shell;
  ConfigWindowModel w;
};

TEST_F(ConfigSavingTest, WindowSaysWhereTheFilesAre) {
  OnConfigWindowCreated(shell, w);
  EXPECT_EQ(w.filesLocation.Caption(), Local("帐号文件位置：") + shell.programDir);
  EXPECT_EQ(w.saveFailure.Caption(), "");
  shell.accountStorage.dir = tmp.File("data");
  ConfigWindowModel again;
  OnConfigWindowCreated(shell, again);
  EXPECT_EQ(again.filesLocation.Caption(), Local("帐号文件位置：") + tmp.File("data"));
}

TEST_F(ConfigSavingTest, FailedPresetStoreKeepsTheFieldsAndSaysWhy) {
  OnConfigWindowCreated(shell, w);
  w.编辑框1.Input("3188000000000000001");
  w.编辑框2.Input(Local("旧的预置"));
  On按钮12Clicked(shell, w);
  ASSERT_EQ(w.编辑框1.Text(), "");
  const std::string before = Read("卖家甲.ini");

  MakeReadOnly();
  test::PermissionsBind bind;
  w.编辑框1.Input("3188000000000000002");
  w.编辑框2.Input(Local("拒收后差评"));
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.编辑框1.Text(), "3188000000000000002");
  EXPECT_EQ(w.编辑框2.Text(), Local("拒收后差评"));
  EXPECT_EQ(w.saveFailure.Caption(), Local("修改未保存：无法写入 卖家甲.ini（没有写入权限）"));
  EXPECT_EQ(Read("卖家甲.ini"), before);
}

TEST_F(ConfigSavingTest, FailedSettingsStoreHoldsForTheRunAndSaysWhichFile) {
  MakeReadOnly();
  test::PermissionsBind bind;
  OnConfigWindowCreated(shell, w);
  w.编辑框5.Input("3");
  w.编辑框3.Input(Local("新好评"));
  On按钮13Clicked(shell, w);
  // The run takes the change; the line says it will not outlive the run.
  EXPECT_EQ(shell.globals.AutoRateDays, 3);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("新好评"));
  EXPECT_EQ(w.saveFailure.Caption(), Local("修改未保存：无法写入 Conifg.ini（没有写入权限）"));
  EXPECT_EQ(w.编辑框5.Text(), "3");
  EXPECT_TRUE(std::filesystem::is_empty(shell.programDir));
}

TEST_F(ConfigSavingTest, DirectoryThatIsGoneIsNamedAsTheReason) {
  shell.accountStorage.dir = tmp.File("removed");
  OnConfigWindowCreated(shell, w);
  w.编辑框5.Input("3");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(w.saveFailure.Caption(), Local("修改未保存：无法写入 Conifg.ini（文件夹不存在）"));
}

TEST_F(ConfigSavingTest, StoreThatWorksAgainSaysSaved) {
  OnConfigWindowCreated(shell, w);
  ::mkdir((shell.programDir + "/卖家甲_好评 .TXT").c_str(), 0755);  // in the way
  w.编辑框3.Input(Local("新好评"));
  w.编辑框5.Input("4");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(shell.globals.AutoRateDays, 4);
  EXPECT_EQ(w.saveFailure.Caption(), Local("修改未保存：无法写入 卖家甲_好评 .TXT（系统错误 21）"));
  std::filesystem::remove(shell.programDir + "/卖家甲_好评 .TXT");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(w.saveFailure.Caption(), Local("已保存"));
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("新好评"));
  EXPECT_EQ(Read("卖家甲_好评 .TXT"), Local("新好评"));
}

// A seller whose preset file would be the installation settings keeps the presets for the run:
// stored, found, used for bad ratings, and endpoints.ini never changes.
TEST_F(ConfigSavingTest, PresetsOfAnAccountNamedLikeTheInstallationSettingsStayInMemory) {
  for (const char* nick : {"endpoints", "Endpoints", "ENDPOINTS"}) {
    SCOPED_TRACE(nick);
    Shell s;
    s.programDir = shell.programDir;
    const std::string endpoints = s.programDir + "/" + nick + ".ini";
    test::TempDir::Write(endpoints, "[endpoints]\r\nhome=www.market.localhost\r\n");
    s.globals.SellerNick = nick;
    ConfigWindowModel window;
    OnConfigWindowCreated(s, window);
    window.编辑框1.Input("42");
    window.编辑框2.Input(Local("预置在内存里"));
    On按钮12Clicked(s, window);
    EXPECT_EQ(window.编辑框1.Text(), "");
    EXPECT_EQ(window.saveFailure.Caption(), Local("修改未存入文件，只在本次运行中有效：帐号名与程序自己的设置文件同名"));
    window.编辑框1.Input("42");
    On按钮11Clicked(s, window);
    EXPECT_EQ(window.编辑框2.Text(), Local("预置在内存里"));
    EXPECT_EQ(AccountFilesOf(static_cast<const Shell&>(s)).ReadPreset("42"), Local("预置在内存里"));
    EXPECT_EQ(test::TempDir::Read(endpoints), "[endpoints]\r\nhome=www.market.localhost\r\n");
    // Its other files are ordinary ones.
    window.编辑框3.Input("good");
    On按钮13Clicked(s, window);
    EXPECT_EQ(test::TempDir::Read(s.programDir + "/" + nick + "_好评 .TXT"), "good");
    std::filesystem::remove(endpoints);
  }
}

// "Conifg.ini" as a preset file is shared with the settings, as it always was: the sections of
// orders and of accounts have keys of their own.
TEST_F(ConfigSavingTest, AccountNamedLikeTheSettingsFileSharesItWithoutLosingEither) {
  LogIn("Conifg");
  OnConfigWindowCreated(shell, w);
  w.编辑框5.Input("9");
  On按钮13Clicked(shell, w);
  w.编辑框1.Input("77");
  w.编辑框2.Input("p");
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.saveFailure.Caption(), "");
  const AccountFiles files = AccountFilesOf(shell);
  EXPECT_EQ(files.PresetPath(), files.SettingsPath());
  EXPECT_EQ(files.ReadAutoRateDaysText(), "9");
  EXPECT_EQ(files.ReadPreset("77"), "p");
}

// A name that cannot name a file keeps everything for the run and says so.
TEST_F(ConfigSavingTest, AccountWhoseNameCannotNameAFileKeepsItsChangesForTheRun) {
  LogIn("a/b");
  OnConfigWindowCreated(shell, w);
  w.编辑框3.Input("good");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(shell.globals.GeneralGoodReview, "good");
  EXPECT_EQ(w.saveFailure.Caption(), Local("修改未存入文件，只在本次运行中有效：帐号名不能用作文件名"));
  w.编辑框1.Input("5");
  w.编辑框2.Input("p");
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.编辑框1.Text(), "");
  w.编辑框1.Input("5");
  On按钮11Clicked(shell, w);
  EXPECT_EQ(w.编辑框2.Text(), "p");
  // The settings file may still hold the threshold: its section is no file name.
  EXPECT_EQ(test::TempDir::EntriesOf(shell.programDir), (std::vector<std::string>{".Conifg.ini.lock", "Conifg.ini"}));
}

}  // namespace
}  // namespace rovanta
