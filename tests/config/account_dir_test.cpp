// Where a run keeps the account files, what start-up copies and removes, and where the
// installation settings are read from.
#include "config/account_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "config/program_dir.h"
#include "support/file_rights.h"
#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

class ProgramFilesTest : public ::testing::Test {
 protected:
  ProgramFilesTest() { std::filesystem::create_directory(prog); }
  ~ProgramFilesTest() override { ::chmod(prog.c_str(), 0755); }

  TempDir tmp;
  std::string prog = tmp.File("prog");
  std::string data = tmp.File("share/rovanta");
};

TEST_F(ProgramFilesTest, WritableProgramDirectoryKeepsTheFiles) {
  TempDir::Write(prog + "/Conifg.ini", "[a]\r\n");
  Shell shell;
  SetUpProgramFiles(shell, prog, data, ProcessStartTime());
  EXPECT_EQ(AccountDataDir(shell), prog);
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_EQ(TempDir::EntriesOf(prog), std::vector<std::string>{"Conifg.ini"});  // the probe is gone
}

TEST_F(ProgramFilesTest, ReadOnlyProgramDirectoryCopiesTheAccountFilesOnceAndNeverChangesThem) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Conifg.ini", "[星河小铺]\r\n自动评价时间=3\r\n"},
      {"星河小铺.ini", "[1001]\r\n差评内容=x\r\n"},
      {"星河小铺_好评 .TXT", "good"},
      {"星河小铺_差评 .TXT", "bad"},
      {"星河小铺_评价记录.db", std::string("SQLite format 3\0", 16)},
      {"endpoints.ini", "[endpoints]\r\n"},
      {"rovanta", "\x7f" "ELF"},
      {"readme.txt", "x"},
      {".Conifg.ini.tmp-1-0-0-ab", "half"},
  };
  for (const auto& [name, bytes] : files) TempDir::Write(prog + "/" + name, bytes);
  TempDir::Write(data + "-x", "");  // a sibling that must not count
  ASSERT_EQ(::chmod(prog.c_str(), 0555), 0);
  test::PermissionsBind bind;

  Shell shell;
  SetUpProgramFiles(shell, prog, data, ProcessStartTime());
  EXPECT_EQ(AccountDataDir(shell), data);
  EXPECT_EQ(TempDir::EntriesOf(data),
            (std::vector<std::string>{"Conifg.ini", "星河小铺.ini", "星河小铺_好评 .TXT", "星河小铺_差评 .TXT",
                                      "星河小铺_评价记录.db"}));
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(TempDir::Read(data + "/" + files[i].first), files[i].second);

  // Changed in the data directory, the copies are not replaced at the next start.
  TempDir::Write(data + "/星河小铺_好评 .TXT", "changed");
  Shell next;
  SetUpProgramFiles(next, prog, data, ProcessStartTime());
  EXPECT_EQ(TempDir::Read(data + "/星河小铺_好评 .TXT"), "changed");
  for (const auto& [name, bytes] : files) EXPECT_EQ(TempDir::Read(prog + "/" + name), bytes) << name;
  EXPECT_EQ(TempDir::EntriesOf(prog).size(), files.size());
}

TEST_F(ProgramFilesTest, InstallationSettingsBesideTheExecutableThenInTheDataDirectory) {
  std::filesystem::create_directories(data);
  TempDir::Write(data + "/endpoints.ini", "[endpoints]\r\nhome=www.data.test\r\n");
  ASSERT_EQ(::chmod(prog.c_str(), 0555), 0);
  {
    test::PermissionsBind bind;
    Shell shell;
    SetUpProgramFiles(shell, prog, data, ProcessStartTime());
    EXPECT_EQ(shell.endpoints.home, "www.data.test");
  }
  ::chmod(prog.c_str(), 0755);
  TempDir::Write(prog + "/endpoints.ini", "[endpoints]\r\nhome=www.beside.test\r\n");
  ::chmod(prog.c_str(), 0555);
  test::PermissionsBind bind;
  Shell shell;
  SetUpProgramFiles(shell, prog, data, ProcessStartTime());
  EXPECT_EQ(shell.endpoints.home, "www.beside.test");
  Shell none;
  SetUpProgramFiles(none, tmp.File("nowhere"), tmp.File("nodata"), ProcessStartTime());
  EXPECT_EQ(none.endpoints.home, DefaultEndpoints().home);
}

// A pid that no process has: a child that has already ended.
long EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

void Age(const std::string& path, long long seconds) {
  const timespec t[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

TEST(ProcessStart, IsBeforeNowAndRecent) {
  const long long now = std::time(nullptr);
  const long long start = ProcessStartTime();
  EXPECT_LE(start, now);
  EXPECT_GT(start, now - 24 * 3600);  // no test process runs for a day
}

TEST_F(ProgramFilesTest, StartRemovesOnlyItsOwnStaleTemporaryFiles) {
  const std::string dead = std::to_string(EndedPid());
  const std::string alive = std::to_string(static_cast<long>(::getppid()));
  struct Case {
    std::string name;
    long long age;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".Conifg.ini.tmp-" + dead + "-3-0-5f3a2c", 600, true},
      {".星河小铺_好评 .TXT.tmp-" + dead + "-0-1-ffff", 600, true},
      {".星河小铺.ini.tmp-" + dead + "-12-0-0", 5, true},
      {".Conifg.ini.tmp-" + dead + "-3-0-5f3a2d", -600, false},  // newer than this start
      {".Conifg.ini.tmp-" + alive + "-3-0-5f3a2c", 600, false},  // its writer still runs
      {"Conifg.ini.tmp-" + dead + "-3-0-5f3a2c", 600, false},    // not hidden: not ours
      {".Conifg.ini.tmp-" + dead + "-3-0-5F3A2C", 600, false},   // ticks are lower-case
      {".Conifg.ini.tmp-" + dead + "-3-5f3a2c", 600, false},     // a field short
      {".tmp-" + dead + "-3-0-5f3a2c", 600, false},              // no target name
      {"Conifg.ini", 600, false},
      {"星河小铺_评价记录.db", 600, false},
  };
  for (const Case& c : cases) {
    TempDir::Write(prog + "/" + c.name, "x");
    Age(prog + "/" + c.name, c.age);
  }
  const std::string sub = prog + "/sub";
  std::filesystem::create_directory(sub);
  const std::string deeper = sub + "/.Conifg.ini.tmp-" + dead + "-3-0-5f3a2c";
  TempDir::Write(deeper, "x");
  Age(deeper, 600);

  Shell shell;
  SetUpProgramFiles(shell, prog, data, std::time(nullptr));
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(prog + "/" + c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::exists(deeper));
}

}  // namespace
}  // namespace rovanta
