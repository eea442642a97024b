/*
 * Drives the configuration window without a screen: a test fills the edit boxes with Input, calls
 * the button handlers directly, then looks at the boxes, at shell.globals and at the files.
 * OnConfigWindowCreated comes first in the fixture's tests, because it fills the boxes from the
 * globals or closes the window when nobody is logged in. On按钮13Clicked stores the review texts and
 * the threshold, On按钮12Clicked stores a preset for an order number, and On按钮11Clicked looks one
 * up. Each fixture test gets its own temporary directory, so no files carry over between tests.
 */
#include "config/config_window.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "config/account_files.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

class ConfigWindowTest : public ::testing::Test {
 protected:
  ConfigWindowTest() {
    shell.programDir = dir;
    LogIn(Local("卖家甲"));
  }

  // Sets the globals alone and writes no file, so a test can tell values taken from memory from
  // values read from disk. Calling it again switches the account and resets all three settings.
  void LogIn(const std::string& nick) {
    shell.globals.SellerNick = nick;
    shell.globals.GeneralGoodReview = Local("欢迎光临！");
    shell.globals.GeneralBadReview = Local("互相的！");
    shell.globals.AutoRateDays = 7;
  }
  // Built anew on each call from the current nick, so after another LogIn it refers to the new
  // account's files.
  AccountFiles Files() const { return AccountFiles(shell.programDir, shell.globals.SellerNick); }

  test::TempDir tmp;
  // Initialised from tmp, so it has to stay declared after it: members are initialised in
  // declaration order.
  std::string dir = tmp.path();
  Shell shell;
  ConfigWindowModel w;
};

TEST_F(ConfigWindowTest, BeforeLoginWindowClosesItselfAndTouchesNoFile) {
  shell.globals.SellerNick.clear();
  OnConfigWindowCreated(shell, w);
  EXPECT_TRUE(w.closed);
  EXPECT_EQ(w.编辑框3.Text(), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ConfigWindowTest, CreatedFillsReviewTextsAndThreshold) {
  OnConfigWindowCreated(shell, w);
  EXPECT_FALSE(w.closed);
  EXPECT_EQ(w.window.Title(), Local("系统配置"));
  // No account file has been written at this point, so these texts come from the globals.
  EXPECT_EQ(w.编辑框3.Text(), Local("欢迎光临！"));
  EXPECT_EQ(w.编辑框4.Text(), Local("互相的！"));
  EXPECT_EQ(w.编辑框5.Text(), "7");
  EXPECT_EQ(w.编辑框1.Text(), "");
  EXPECT_EQ(w.编辑框2.Text(), "");
}

TEST_F(ConfigWindowTest, StoreSettingsThresholdTexts) {
  // One typed text has two results: stored is the text expected in the settings file, days the
  // number the running program uses.
  struct Case {
    std::string typed;
    std::string stored;
    int32_t days;
  };
  // An empty field falls back to "5" in both places. Other texts are stored as typed, while the
  // number is what can be read from them: ".5" and "-" give 0, and "-3" stays negative without
  // being clamped.
  for (const Case& c : std::vector<Case>{{"", "5", 5}, {"0", "0", 0}, {"12", "12", 12}, {".5", ".5", 0},
                                         {"-", "-", 0}, {"-3", "-3", -3}}) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    OnConfigWindowCreated(shell, w);
    w.编辑框5.Input(c.typed);
    On按钮13Clicked(shell, w);
    EXPECT_EQ(shell.globals.AutoRateDays, c.days);
    EXPECT_EQ(Files().ReadAutoRateDaysText(), c.stored);
    EXPECT_EQ(w.编辑框5.Text(), c.typed);  // the window keeps its fields
  }
}

TEST_F(ConfigWindowTest, EmptyReviewFieldsKeepTextsAndFiles) {
  // The file text differs from the global on purpose, so a store that wrote the global back to the
  // file would show.
  ASSERT_TRUE(Files().WriteGoodReview(Local("旧好评")));
  OnConfigWindowCreated(shell, w);
  w.编辑框3.Input("");
  w.编辑框4.Input("");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("欢迎光临！"));
  EXPECT_EQ(shell.globals.GeneralBadReview, Local("互相的！"));
  EXPECT_EQ(Files().ReadGoodReview(), Local("旧好评"));
  EXPECT_FALSE(std::filesystem::exists(Files().BadReviewPath()));
}

TEST_F(ConfigWindowTest, ReviewTextWithLineBreaksIsStoredWithCrLfAndReadBackWhole) {
  OnConfigWindowCreated(shell, w);
  // A lone LF has to become CR LF, while the CR LF in the other field must not turn into CR CR LF.
  w.编辑框3.Input(Local("第一行\n第二行"));
  w.编辑框4.Input("bad\r\nworse");
  On按钮13Clicked(shell, w);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local("第一行\r\n第二行"));
  EXPECT_EQ(test::TempDir::Read(Files().GoodReviewPath()), Local("第一行\r\n第二行"));
  EXPECT_EQ(Files().ReadBadReview(), "bad\r\nworse");
}

TEST_F(ConfigWindowTest, StorePresetNeedsBothFieldsThenEmptiesThem) {
  OnConfigWindowCreated(shell, w);
  w.编辑框1.Input("123456");
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.编辑框1.Text(), "123456");
  EXPECT_FALSE(std::filesystem::exists(Files().PresetPath()));

  w.编辑框1.Input("");
  w.编辑框2.Input(Local("拒收"));
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.编辑框2.Text(), Local("拒收"));
  EXPECT_FALSE(std::filesystem::exists(Files().PresetPath()));

  // The content box still holds 拒收 from the refused attempt, so adding the number is enough to
  // complete the pair.
  w.编辑框1.Input("123456");
  On按钮12Clicked(shell, w);
  EXPECT_EQ(w.编辑框1.Text(), "");
  EXPECT_EQ(w.编辑框2.Text(), "");
  EXPECT_EQ(Files().ReadPreset("123456"), Local("拒收"));
}

TEST_F(ConfigWindowTest, PresetStoredAgainIsReplacedInOneSection) {
  OnConfigWindowCreated(shell, w);
  for (const char* text : {"first", "second"}) {
    // A successful store empties both boxes, so the number has to be entered again on each pass.
    w.编辑框1.Input("77");
    w.编辑框2.Input(text);
    On按钮12Clicked(shell, w);
  }
  EXPECT_EQ(Files().PresetSectionNames(), std::vector<std::string>{"77"});
  w.编辑框1.Input("77");
  On按钮11Clicked(shell, w);
  EXPECT_EQ(w.编辑框2.Text(), "second");
}

TEST_F(ConfigWindowTest, FindWithoutPresetKeepsContentField) {
  OnConfigWindowCreated(shell, w);
  // With a preset for another order the file exists, so the lookup fails on the missing section
  // and not on a missing file.
  ASSERT_TRUE(Files().WritePreset("55", "kept elsewhere"));
  w.编辑框1.Input("56");
  w.编辑框2.Input("typed");
  On按钮11Clicked(shell, w);
  EXPECT_EQ(w.编辑框2.Text(), "typed");
  w.编辑框1.Input("");
  On按钮11Clicked(shell, w);
  EXPECT_EQ(w.编辑框2.Text(), "typed");
}

TEST_F(ConfigWindowTest, OrderNumberFieldTakesDigitsOnlySoNoSectionCanBeForged) {
  OnConfigWindowCreated(shell, w);
  // Brackets, line breaks, the blank, the letter and the full-width digit are dropped, and the
  // digits on both sides join up to "1234".
  EXPECT_EQ(w.编辑框1.Input("12]\r\n[34 x５"), "1234");
  // A text set around the entry rule is still refused as a section name.
  w.编辑框1.SetText("12]");
  w.编辑框2.Input("x");
  On按钮12Clicked(shell, w);
  EXPECT_FALSE(std::filesystem::exists(Files().PresetPath()));
  EXPECT_EQ(w.编辑框2.Text(), "x");
}

TEST_F(ConfigWindowTest, TwoAccountsKeepTheirFilesApart) {
  OnConfigWindowCreated(shell, w);
  w.编辑框3.Input("good A");
  w.编辑框5.Input("3");
  w.编辑框1.Input("9");
  w.编辑框2.Input("preset A");
  On按钮12Clicked(shell, w);
  On按钮13Clicked(shell, w);

  // The same shell goes on to the second account, and LogIn puts the globals back so that nothing
  // typed for the first one remains in them.
  LogIn(Local("卖家乙"));
  ConfigWindowModel w2;
  OnConfigWindowCreated(shell, w2);
  w2.编辑框3.Input("good B");
  w2.编辑框5.Input("8");
  On按钮13Clicked(shell, w2);
  w2.编辑框1.Input("9");
  On按钮11Clicked(shell, w2);
  // Order 9 has a preset under the first account only. Finding nothing leaves the content box as
  // it was, which is empty in a new window.
  EXPECT_EQ(w2.编辑框2.Text(), "");

  const AccountFiles a(dir, Local("卖家甲"));
  const AccountFiles b(dir, Local("卖家乙"));
  EXPECT_EQ(a.ReadGoodReview(), "good A");
  EXPECT_EQ(b.ReadGoodReview(), "good B");
  EXPECT_EQ(a.ReadAutoRateDaysText(), "3");
  EXPECT_EQ(b.ReadAutoRateDaysText(), "8");
  EXPECT_EQ(a.ReadPreset("9"), "preset A");
  EXPECT_EQ(b.ReadPreset("9"), "");
}

// Needs no fixture, since the limits belong to the boxes. Input replaces the earlier content and
// returns what was accepted.
TEST(EditBoxEntry, LimitsOfTheFields) {
  ConfigWindowModel w;
  const std::string zhong = Local("中");  // two bytes
  // 254 bytes hold 127 double-byte characters; the 128th does not fit and is not split.
  std::string many;
  for (int i = 0; i < 130; ++i) many += zhong;
  EXPECT_EQ(w.编辑框2.Input(many).size(), 254u);
  // The single-byte letter shifts the count: 1 + 127 * 2 = 255 fills the box exactly, whereas
  // double-byte characters alone stop at 254.
  EXPECT_EQ(w.编辑框3.Input("a" + many).size(), 255u);
  EXPECT_EQ(w.编辑框4.Input(many).size(), 254u);  // 255 would split a character
  // A CR LF pair that does not fit whole is left out.
  EXPECT_EQ(w.编辑框3.Input(std::string(254, 'x') + "\r\nmore"), std::string(254, 'x'));
  EXPECT_EQ(w.编辑框5.Input("1234"), "123");
  EXPECT_EQ(w.编辑框5.Input("a1b"), "1");
  EXPECT_EQ(w.编辑框5.Input(Local("１２")), "");  // full-width digits are not taken
  // The line break is filtered out and the digit after it is still taken, so entry does not stop
  // at the first refused character.
  EXPECT_EQ(w.编辑框5.Input("\r\n5"), "5");
}

}  // namespace
}  // namespace rovanta
