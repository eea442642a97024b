#include "account/account_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orders/rating_deadlines.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

namespace fs = std::filesystem;

class AccountSettingsTest : public testing::Test {
 protected:
  AccountSettingsTest() {
    shell.programDir = temp.path();
    shell.globals.SellerNick = "seller";
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / fs::u8path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return fs::exists(dir / fs::u8path(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / fs::u8path(name), std::ios::binary) << bytes;
  }

  test::TempDir temp;
  fs::path dir{temp.path()};
  Shell shell;
};

TEST_F(AccountSettingsTest, FirstLoginWritesTheDefaultReviewTexts) {
  LoadAccountSettings(shell);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  EXPECT_EQ(shell.globals.GeneralBadReview, Local(txt::kDefaultBadReview));
  EXPECT_EQ(Read("seller_好评 .TXT"), Local(txt::kDefaultGoodReview));
  EXPECT_EQ(Read("seller_差评 .TXT"), Local(txt::kDefaultBadReview));
  EXPECT_EQ(shell.globals.AutoRateDays, 5);
  EXPECT_FALSE(Exists("Conifg.ini"));  // the threshold is only read here
}

TEST_F(AccountSettingsTest, LaterLoginKeepsTheStoredTextsAndFillsAnEmptyFile) {
  const std::string good = Local("好评\r\n第二行");
  Write("seller_好评 .TXT", good);
  Write("seller_差评 .TXT", "");
  LoadAccountSettings(shell);
  EXPECT_EQ(shell.globals.GeneralGoodReview, good);
  EXPECT_EQ(Read("seller_好评 .TXT"), good);
  EXPECT_EQ(shell.globals.GeneralBadReview, Local(txt::kDefaultBadReview));
  EXPECT_EQ(Read("seller_差评 .TXT"), Local(txt::kDefaultBadReview));
}

TEST_F(AccountSettingsTest, ThresholdIsTheStoredNumberOrFive) {
  const struct {
    const char* stored;
    int32_t days;
  } cases[] = {{"3", 3}, {"0", 5}, {"abc", 5}, {"", 5}, {" 12days", 12}, {"\xA3\xB7", 7}, {"-2", -2}};
  for (const auto& c : cases) {
    Write("Conifg.ini", std::string("[other]\r\n") + Local("自动评价时间") + "=9\r\n[seller]\r\n" +
                            Local("自动评价时间") + "=" + c.stored + "\r\n");
    LoadAccountSettings(shell);
    EXPECT_EQ(shell.globals.AutoRateDays, c.days) << c.stored;
  }
  fs::remove(dir / "Conifg.ini");
  LoadAccountSettings(shell);
  EXPECT_EQ(shell.globals.AutoRateDays, 5);
}

TEST_F(AccountSettingsTest, AccountNameThatCannotNameAFileStillGetsTheDefaults) {
  shell.globals.SellerNick = "../escape";
  LoadAccountSettings(shell);
  EXPECT_EQ(shell.globals.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  EXPECT_EQ(shell.globals.AutoRateDays, 5);
  EXPECT_FALSE(fs::exists(dir.parent_path() / fs::u8path("escape_好评 .TXT")));
}

TEST(AvatarUrlTest, AddressOfTheSellersAvatar) {
  Endpoints e;
  e.avatar = "avatar.market.test:8443";
  EXPECT_EQ(AvatarUrl(e, "1001"), "https://avatar.market.test:8443/avatar/getAvatar.do?userId=1001&width=80&height=80&type=sns");
}

}  // namespace
}  // namespace rovanta

namespace rovanta {
namespace {

// The refresh interval of the account's section, read at the login; what reaches 时钟3 when the
// reading ends.
TEST(RefreshIntervalSetting, MinutesFromTheAccountsSectionOrThirty) {
  struct Case {
    const char* name;
    const char* ini;  // Conifg.ini content; nullptr: no file
    int32_t minutes;
    int timerMs;
  };
  const Case cases[] = {
      {"no file", nullptr, 30, 1'800'000},
      {"no key", "[seller]\r\n自动评价时间=5\r\n", 30, 1'800'000},
      {"key of another account", "[other]\r\n刷新间隔=5\r\n", 30, 1'800'000},
      {"ten minutes", "[seller]\r\n刷新间隔=10\r\n", 10, 600'000},
      {"full-width digits", "[seller]\r\n刷新间隔=１５\r\n", 15, 900'000},
      {"zero switches it off", "[seller]\r\n刷新间隔=0\r\n", 0, 0},
      {"empty value", "[seller]\r\n刷新间隔=\r\n", 30, 1'800'000},
      {"not a number", "[seller]\r\n刷新间隔=half an hour\r\n", 30, 1'800'000},
      {"negative", "[seller]\r\n刷新间隔=-5\r\n", 30, 1'800'000},
      {"beyond a timer's reach", "[seller]\r\n刷新间隔=99999\r\n", 99'999, 35'791 * 60'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir temp;
    Shell shell;
    shell.programDir = temp.path();
    shell.globals.SellerNick = "seller";
    if (c.ini) test::TempDir::Write(temp.File("Conifg.ini"), Utf8ToLocal(c.ini));
    LoadAccountSettings(shell);
    EXPECT_EQ(shell.session.refreshMinutes, c.minutes);
    EXPECT_EQ(RefreshIntervalMs(shell), c.timerMs);
    StartBackgroundTimers(shell);
    EXPECT_EQ(shell.main.时钟3.Interval(), c.timerMs);
  }
}

}  // namespace
}  // namespace rovanta
