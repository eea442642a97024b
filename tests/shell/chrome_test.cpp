#include "shell/chrome.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

class ChromeTest : public ::testing::Test {
 protected:
  ChromeTest() { shell.services.windows = &windows; }
  Shell shell;
  test::RecordingWindows windows;
};

TEST_F(ChromeTest, MinimiseBeforeLoginKeepsWindowVisibleAndShowsNoBalloon) {
  On超级按钮2Clicked(shell);
  EXPECT_TRUE(shell.main.window.IsVisible());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);
}

TEST_F(ChromeTest, MinimiseAfterLoginHidesWindowWithBalloonAndTrayClickRestores) {
  shell.globals.SellerNick = Local("小店");
  On超级按钮2Clicked(shell);
  EXPECT_FALSE(shell.main.window.IsVisible());
  ASSERT_EQ(shell.main.托盘图标1.BalloonCount(), 1);
  const Balloon& b = shell.main.托盘图标1.LastBalloon();
  EXPECT_EQ(b.title, Local("小店"));
  EXPECT_EQ(b.text, Local(txt::kTrayBalloon));
  EXPECT_EQ(b.kind, 1);
  EXPECT_EQ(b.timeoutMs, 3000);

  On托盘图标1Clicked(shell);
  EXPECT_TRUE(shell.main.window.IsVisible());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 1);
}

TEST_F(ChromeTest, WithoutATrayIconMinimiseGoesToTheTaskBarWithNoBalloon) {
  shell.globals.SellerNick = Local("小店");
  shell.main.托盘图标1.SetShown(false);
  On超级按钮2Clicked(shell);
  EXPECT_TRUE(shell.main.window.IsVisible());
  EXPECT_EQ(shell.main.window.MinimiseRequests(), 1);
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);
}

TEST_F(ChromeTest, ATrayThatGoesBringsBackTheWindowHiddenInItMinimised) {
  shell.globals.SellerNick = Local("小店");
  On超级按钮2Clicked(shell);
  ASSERT_FALSE(shell.main.window.IsVisible());
  shell.main.托盘图标1.SetShown(false);
  On托盘图标1Lost(shell);
  EXPECT_TRUE(shell.main.window.IsVisible());
  EXPECT_EQ(shell.main.window.MinimiseRequests(), 1);
  // A window that was not in the tray stays as it is.
  On托盘图标1Lost(shell);
  EXPECT_EQ(shell.main.window.MinimiseRequests(), 1);
}

TEST_F(ChromeTest, ButtonsShowPressedLookUntilReleased) {
  On超级按钮1LeftPressed(shell);
  EXPECT_EQ(shell.main.超级按钮1.Caption(), "\xA3\xAB");  // full-width plus
  EXPECT_EQ(shell.main.超级按钮1.HoverBackground(), 0x808080u);
  On超级按钮1LeftReleased(shell);
  EXPECT_EQ(shell.main.超级按钮1.Caption(), "\xA1\xC1");  // multiplication sign
  EXPECT_EQ(shell.main.超级按钮1.HoverBackground(), 0x0000FFu);

  On超级按钮2LeftPressed(shell);
  EXPECT_EQ(shell.main.超级按钮2.Caption(), "-");
  EXPECT_EQ(shell.main.超级按钮2.HoverBackground(), 0xE03058u);
  On超级按钮2LeftReleased(shell);
  EXPECT_EQ(shell.main.超级按钮2.Caption(), "_");
  EXPECT_EQ(shell.main.超级按钮2.HoverBackground(), 0xFF8080u);
}

TEST_F(ChromeTest, PressingNeverClosesOrHides) {
  shell.globals.SellerNick = "nick";
  On超级按钮2LeftPressed(shell);
  On超级按钮2LeftReleased(shell);
  EXPECT_TRUE(shell.main.window.IsVisible());
}

TEST_F(ChromeTest, ConfigButtonOpensConfigWindowOnlyWhenEnabled) {
  On超级按钮3Clicked(shell);
  EXPECT_EQ(windows.configOpened, 0);
  shell.main.超级按钮3.SetEnabled(true);
  On超级按钮3Clicked(shell);
  EXPECT_EQ(windows.configOpened, 1);
}

TEST(DragHandles, OnlyPictureShapeAndTitleLabelMoveTheWindow) {
  for (const char* name : {"图片框1", "外形框1", "标签1"}) EXPECT_TRUE(IsDragHandle(name)) << name;
  for (const char* name : {"超级按钮1", "超级按钮2", "超级列表框1", "状态条1", "透明标签1", "标签"})
    EXPECT_FALSE(IsDragHandle(name)) << name;
}

}  // namespace
}  // namespace rovanta
