// Account files a seller edited by hand in a Linux editor, which saves UTF-8: read as the seller
// meant them when a marker says they are UTF-8, noted in the diagnostic log, and stored in code
// page 936 again at the next save. A code-page-936 file whose bytes happen to be valid UTF-8 is
// read as it always was.
#include <gtest/gtest.h>

#include "account/account_profile.h"
#include "config/config_window.h"
#include "support/sandbox_shell.h"
#include "platform/diagnostic_log.h"
#include "rating/rating_commands.h"

namespace rovanta {
namespace {

class HandEditedFilesTest : public test::SandboxShellTest {
 protected:
  void LogIn() {
    shell.services.log = &log;
    ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));  // the lists are not the point here
    ReadAccountProfile(shell, Get(test::SandboxHost::kHome, "/my_taobao.htm"));
  }
  std::string Path(const std::string& name) const { return programDir.File(name); }
  test::TempDir logDir;
  DiagnosticLog log{logDir.File("diagnostic.log")};
};

TEST_F(HandEditedFilesTest, Utf8FilesAreReadAsTheSellerWroteThemAndStoredInCodePage936Again) {
  Start();
  const std::string nick = sb->SellerNick();  // UTF-8, as the editor writes it
  test::TempDir::Write(Path("Conifg.ini"), "[" + nick + "]\r\n自动评价时间=3\r\n刷新间隔=10\r\n");
  test::TempDir::Write(Path(nick + "_好评 .TXT"), "\xEF\xBB\xBF谢谢惠顾，欢迎再来");
  test::TempDir::Write(Path(nick + ".ini"), "[3188000000001234567]\r\n差评内容=未收货就给差评\r\n");
  LogIn();
  EXPECT_EQ(shell.globals.AutoRateDays, 3);
  EXPECT_EQ(shell.session.refreshMinutes, 10);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("谢谢惠顾，欢迎再来"));
  EXPECT_EQ(BadReviewFor(shell, "3188000000001234567"), Local("未收货就给差评"));
  const std::string logged = test::TempDir::Read(logDir.File("diagnostic.log"));
  for (const char* file : {"settings", "good-review", "presets"}) {
    EXPECT_NE(logged.find("file read-as=utf-8 file=" + std::string(file)), std::string::npos) << file << "\n" << logged;
  }

  // The next save stores the settings in code page 936, the other keys kept.
  ConfigWindowModel window;
  OnConfigWindowCreated(shell, window);
  EXPECT_EQ(window.编辑框5.Text(), "3");
  window.编辑框5.Input("4");
  On按钮13Clicked(shell, window);
  EXPECT_EQ(window.saveFailure.Caption(), Local(txt::kSaved)) << "every write worked";
  EXPECT_EQ(test::TempDir::Read(Path("Conifg.ini")),
            "[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=4\r\n" + Local("刷新间隔") + "=10\r\n");
  EXPECT_EQ(test::TempDir::Read(Path(nick + "_好评 .TXT")), Local("谢谢惠顾，欢迎再来"));
}

// Code-page-936 files stay as they are, even where their bytes are valid UTF-8.
TEST_F(HandEditedFilesTest, CodePage936FilesAreReadAsTheyAre) {
  Start();
  const std::string nick = sb->SellerNick();
  struct Case {
    const char* what;
    std::string settings;
    std::string goodReview;
    int days;
    std::string expectedGood;
  };
  const std::vector<Case> cases = {
      {"a review of valid UTF-8 bytes", "[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=3\r\n", Local("谢谢"), 3,
       Local("谢谢")},
      {"a UTF-8 review without a byte-order mark", "", "谢谢惠顾", 5, "谢谢惠顾"},
      // Both forms of the key: the file is the program's own, with a stray UTF-8 line.
      {"settings with the key in both forms",
       "[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=2\r\n自动评价时间=9\r\n", Local("好"), 2, Local("好")},
  };
  for (const Case& c : cases) {
    test::TempDir::Write(Path("Conifg.ini"), c.settings);
    test::TempDir::Write(Path(nick + "_好评 .TXT"), c.goodReview);
    shell.globals.SellerNick.clear();
    LogIn();
    EXPECT_EQ(shell.globals.AutoRateDays, c.days) << c.what;
    EXPECT_EQ(shell.globals.GeneralGoodReview, c.expectedGood) << c.what;
  }
  EXPECT_EQ(test::TempDir::Read(logDir.File("diagnostic.log")).find("read-as=utf-8"), std::string::npos);
}

}  // namespace
}  // namespace rovanta
