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
#include "text/system_texts.h"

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

// A link in the read-only program directory, even to a regular file, is no account file of the
// seller's: the data directory never gets the content of the file it points at.
TEST_F(ProgramFilesTest, ReadOnlyProgramDirectoryCopiesOnlyRegularFiles) {
  const std::string secret = tmp.File("secret.txt");
  TempDir::Write(secret, "PRIVATE");
  TempDir::Write(prog + "/星河小铺_差评 .TXT", "bad");
  ASSERT_EQ(::symlink(secret.c_str(), (prog + "/星河小铺_好评 .TXT").c_str()), 0);
  ASSERT_EQ(::symlink(secret.c_str(), (prog + "/Conifg.ini").c_str()), 0);
  ASSERT_EQ(::mkfifo((prog + "/星河小铺.ini").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(prog.c_str(), 0555), 0);
  test::PermissionsBind bind;
  Shell shell;
  SetUpProgramFiles(shell, prog, data, ProcessStartTime());
  ASSERT_EQ(AccountDataDir(shell), data);
  EXPECT_EQ(TempDir::EntriesOf(data), std::vector<std::string>{"星河小铺_差评 .TXT"});
  EXPECT_EQ(TempDir::Read(data + "/星河小铺_差评 .TXT"), "bad");
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

// The data directory and what is copied into it are the user's alone, whatever the umask; the
// program directory keeps its mode; a symbolic link in the data directory's place is refused.
TEST_F(ProgramFilesTest, DataDirectoryIsTheUsersAlone) {
  TempDir::Write(prog + "/星河小铺_好评 .TXT", "good");
  ASSERT_EQ(::chmod(prog.c_str(), 0555), 0);
  enum Before { kMissing, kOpenToAll, kLink };
  for (const Before before : {kMissing, kOpenToAll, kLink}) {
    std::error_code ec;
    std::filesystem::remove_all(tmp.File("share"), ec);
    std::filesystem::remove_all(tmp.File("elsewhere"), ec);
    std::filesystem::create_directories(tmp.File("share"));
    std::filesystem::create_directories(tmp.File("elsewhere"));
    if (before == kOpenToAll) {
      std::filesystem::create_directory(data);
      ::chmod(data.c_str(), 0755);
    }
    if (before == kLink) {
      ASSERT_EQ(::symlink(tmp.File("elsewhere").c_str(), data.c_str()), 0);
    }
    const mode_t saved = ::umask(022);
    Shell shell;
    {
      test::PermissionsBind bind;
      SetUpProgramFiles(shell, prog, data, ProcessStartTime());
    }
    ::umask(saved);
    EXPECT_EQ(ModeOf(prog), 0555u) << before;
    if (before == kLink) {
      EXPECT_TRUE(shell.accountStorage.dataDirIsLink);
      EXPECT_EQ(AccountDataDir(shell), prog);
      EXPECT_TRUE(TempDir::EntriesOf(tmp.File("elsewhere")).empty()) << "nothing went where the link points";
      EXPECT_EQ(AccountFilesProblem(shell, AccountFilesOf(shell)), Local("数据目录是符号链接，已拒绝使用。"));
      continue;
    }
    EXPECT_FALSE(shell.accountStorage.dataDirIsLink);
    EXPECT_EQ(AccountDataDir(shell), data) << before;
    EXPECT_EQ(ModeOf(data), 0700u) << before;
    EXPECT_EQ(ModeOf(data + "/星河小铺_好评 .TXT"), 0600u) << before;
  }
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
  enum Kind { kOwn, kHardLink, kStrangers };
  struct Case {
    std::string name;
    long long age;
    bool removed;
    Kind kind = kOwn;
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
      {".Conifg.ini.tmp-0-3-0-5f3a2c", 600, false},                      // pid 0 is no writer
      {".星河小铺.ini.tmp-" + dead + "-4-0-5f3a2c", 600, false, kHardLink},  // another name lives on
      {".星河小铺.ini.tmp-" + dead + "-5-0-5f3a2c", 600, false, kStrangers}, // another user's
  };
  const std::string kept = tmp.File("kept.txt");
  TempDir::Write(kept, "the seller's file");
  for (const Case& c : cases) {
    const std::string path = prog + "/" + c.name;
    if (c.kind == kHardLink) {
      ASSERT_EQ(::link(kept.c_str(), path.c_str()), 0);
    } else {
      TempDir::Write(path, "x");
    }
    if (c.kind == kStrangers && ::chown(path.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to chown";
    Age(path, c.age);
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
  EXPECT_EQ(TempDir::Read(kept), "the seller's file");
}

}  // namespace
}  // namespace rovanta
