// Sellers whose names hold a character whose second code-page-936 byte is 0x5C ('\' as a byte):
// they log in, get their review files, and keep what they change in the configuration window.
#include <gtest/gtest.h>

#include <filesystem>

#include "account/account_profile.h"
#include "config/config_window.h"
#include "support/sandbox_shell.h"

namespace rovanta {
namespace {

class TraditionalNameTest : public test::SandboxShellTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string SeedNamed(const std::string& nick) { return test::SeedWithSellerNamed(nick, seedDir); }
  test::TempDir seedDir;
};

TEST_P(TraditionalNameTest, AccountKeepsItsFiles) {
  const std::string nick = GetParam();
  ASSERT_NE(Local(nick).find('\\'), std::string::npos) << "the name must hold a 0x5C trail byte";
  Start(SeedNamed(nick));
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));  // the lists are not the point here
  const std::string home = Get(test::SandboxHost::kHome, "/my_taobao.htm");
  ReadAccountProfile(shell, home);
  ASSERT_EQ(shell.globals.SellerNick, Local(nick));
  EXPECT_EQ(test::TempDir::Read(programDir.File(nick + "_好评 .TXT")), Local(txt::kDefaultGoodReview));
  EXPECT_EQ(test::TempDir::Read(programDir.File(nick + "_差评 .TXT")), Local(txt::kDefaultBadReview));

  ConfigWindowModel window;
  OnConfigWindowCreated(shell, window);
  window.编辑框5.Input("3");
  window.编辑框3.Input(Local("谢谢惠顾"));
  On按钮13Clicked(shell, window);
  window.编辑框1.Input("3188000000001234567");
  window.编辑框2.Input(Local("未收货就给差评"));
  On按钮12Clicked(shell, window);
  EXPECT_EQ(window.saveFailure.Caption(), "");
  EXPECT_EQ(window.编辑框1.Text(), "");

  // The next run of the same seller reads it all back.
  Shell next;
  next.programDir = shell.programDir;
  next.globals.SellerNick = Local(nick);
  LoadAccountSettings(next);
  EXPECT_EQ(next.globals.AutoRateDays, 3);
  EXPECT_EQ(next.globals.GeneralGoodReview, Local("谢谢惠顾"));
  ConfigWindowModel again;
  OnConfigWindowCreated(next, again);
  again.编辑框1.Input("3188000000001234567");
  On按钮11Clicked(next, again);
  EXPECT_EQ(again.编辑框2.Text(), Local("未收货就给差评"));
  EXPECT_TRUE(std::filesystem::exists(programDir.File(nick + ".ini")));
}

INSTANTIATE_TEST_SUITE_P(NamesWithA5CTrailByte, TraditionalNameTest,
                         ::testing::Values("誠信小店", "運動用品", "錦繡坊", "謀略書屋", "黒猫屋", "衆樂", "禱福堂", "診所用品"));

}  // namespace
}  // namespace rovanta
