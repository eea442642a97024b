// Something else than the seller's own regular file in an account file's place (a symbolic link to
// a private file, a stranger's file, a FIFO, a directory): the seller logs in, the tool neither
// reads it nor writes over it, says which file it cannot use, and posts the built-in review text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "account/account_profile.h"
#include "support/sandbox_shell.h"
#include "rating/rating_commands.h"

namespace rovanta {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "PRIVATE-KEY-0123456789";

struct Refusal {
  const char* what;
  const char* suffix;  // after the account name, or the whole name when `whole`
  bool whole;
  // Puts the thing in place at path; the secret file is at secretPath. false: cannot be played here.
  std::function<bool(const std::string& path, const std::string& secretPath)> plant;
};

bool LinkTo(const std::string& path, const std::string& secretPath) {
  return ::symlink(secretPath.c_str(), path.c_str()) == 0;
}

bool StrangersFile(const std::string& path, const std::string&) {
  test::TempDir::Write(path, std::string(kSecret));
  return ::chown(path.c_str(), 4242, 4242) == 0;  // needs root, as the suite runs
}

bool Fifo(const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool Directory(const std::string& path, const std::string&) { return fs::create_directory(path); }

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class RefusedAccountFileTest : public test::SandboxShellTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedAccountFileTest, IsNeitherReadNorReplacedAndTheStatusBarNamesIt) {
  const Refusal& r = GetParam();
  Start();
  sb->PassSecurityCheck();  // the deadline reading runs to its end
  const std::string nick = sb->SellerNick();
  test::TempDir outside;
  const std::string secretPath = outside.File("secret.txt");
  // As a review text or as a settings file that would set a threshold of 1 day.
  const std::string secret = std::string(kSecret) + "\r\n[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=1\r\n";
  test::TempDir::Write(secretPath, secret);
  const std::string name = r.whole ? std::string(r.suffix) : nick + r.suffix;
  const std::string path = programDir.File(name);
  if (!r.plant(path, secretPath)) GTEST_SKIP() << "cannot plant " << r.what << " here";
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);

  const std::string home = Get(test::SandboxHost::kHome, "/my_taobao.htm");
  ReadAccountProfile(shell, home);

  const std::string notice = Local("帐号文件不可用：") + Local(name);
  EXPECT_EQ(StatusCount("帐号文件不可用：" + name), 2) << r.what << ": at login and when the reading ended";
  EXPECT_EQ(shell.main.状态条1.Text(1), notice) << "after the reading, instead of its end";
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  EXPECT_EQ(shell.globals.GeneralBadReview, Local(txt::kDefaultBadReview));
  EXPECT_EQ(shell.globals.AutoRateDays, 5);
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
  EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
  EXPECT_EQ(test::TempDir::Read(secretPath), secret);

  // A rating carries the built-in text; nothing of the private file reaches the marketplace.
  ASSERT_GT(shell.main.超级列表框1.RowCount(), 0);
  shell.main.超级列表框1.SetSelected(0, true);
  On超级列表框1DoubleClicked(shell);
  const auto posts = sb->RequestsTo("rate", "/remarkBuyer.jhtml");
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.back().method, "POST");
  for (const auto& request : sb->RequestLog()) {
    EXPECT_EQ(request.body.find(kSecret), std::string::npos) << request.target;
  }
}

INSTANTIATE_TEST_SUITE_P(
    InTheAccountFilesPlace, RefusedAccountFileTest,
    ::testing::Values(Refusal{"good review linked to a private file", "_好评 .TXT", false, LinkTo},
                      Refusal{"bad review linked to a private file", "_差评 .TXT", false, LinkTo},
                      Refusal{"settings linked to a private file", "Conifg.ini", true, LinkTo},
                      Refusal{"presets linked to a private file", ".ini", false, LinkTo},
                      Refusal{"good review of another user", "_好评 .TXT", false, StrangersFile},
                      Refusal{"settings of another user", "Conifg.ini", true, StrangersFile},
                      Refusal{"good review a FIFO", "_好评 .TXT", false, Fifo},
                      Refusal{"bad review a directory", "_差评 .TXT", false, Directory}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return "Case" + std::to_string(info.index); });

// The seller's own regular files are read as always and nothing is said about them.
class OwnAccountFilesTest : public test::SandboxShellTest {};

TEST_F(OwnAccountFilesTest, AreReadAndNoFileIsNamed) {
  Start();
  const std::string nick = sb->SellerNick();
  test::TempDir::Write(programDir.File(nick + "_好评 .TXT"), Local("谢谢惠顾"));
  test::TempDir::Write(programDir.File("Conifg.ini"), "[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=3\r\n");
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));
  ReadAccountProfile(shell, Get(test::SandboxHost::kHome, "/my_taobao.htm"));
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("谢谢惠顾"));
  EXPECT_EQ(shell.globals.AutoRateDays, 3);
  EXPECT_TRUE(shell.accountStorage.notice.empty());
  for (const auto& text : statusTexts) EXPECT_EQ(text.find(Local("帐号文件不可用")), std::string::npos);
}

}  // namespace
}  // namespace rovanta
