// Every file an account gets, for names that test the naming rule: traditional characters whose
// second code-page-936 byte is 0x5C, names at and just past the length limit, names of the
// program's own files. The seller logs in, saves the configuration and rates an order by
// double-click; a name gets all of its files (the rating history included) or none, and then the
// status bar says so.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "account/account_profile.h"
#include "config/config_window.h"
#include "history/rating_history.h"
#include "support/sandbox_shell.h"
#include "platform/account_file_names.h"
#include "rating/rating_commands.h"
#include "rating/recording_rater.h"

namespace rovanta {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Room for the account name (UTF-8 bytes) in the longest of its file names.
size_t Room() { return NAME_MAX - LongestAccountFileTail(); }

struct Name {
  const char* what;
  std::string nick;  // UTF-8
  bool getsFiles;
  bool presetsInFile = true;
};

std::vector<Name> Names() {
  return {
      {"traditional 誠 (0x5C trail byte)", "誠信小店", true},
      {"traditional 運", "運動用品", true},
      {"ASCII at the limit", std::string(Room(), 'n'), true},
      {"ASCII one past the limit", std::string(Room() + 1, 'n'), false},
      {"three-byte characters at the limit", Repeat("店", Room() / 3), true},
      {"three-byte characters past the limit", Repeat("店", Room() / 3) + "ab", false},
      {"the settings file's own name", "Conifg", true},
      {"the installation settings' name", "endpoints", true, false},
      {"the installation settings' name in capitals", "ENDPOINTS", true, false},
  };
}

void PrintTo(const Name& n, std::ostream* os) { *os << n.what; }

class AccountNameTest : public test::SandboxShellTest, public ::testing::WithParamInterface<Name> {
 protected:
  std::string SeedNamed(const std::string& nick) { return test::SeedWithSellerNamed(nick, seedDir); }
  test::TempDir seedDir;
};

TEST_P(AccountNameTest, GetsAllItsFilesOrNone) {
  const Name& name = GetParam();
  Start(SeedNamed(name.nick));
  sb->PassSecurityCheck();  // the deadline reading runs to its end
  ReadAccountProfile(shell, Get(test::SandboxHost::kHome, "/my_taobao.htm"));
  ASSERT_EQ(shell.globals.SellerNick, Local(name.nick));

  ConfigWindowModel window;
  OnConfigWindowCreated(shell, window);
  window.编辑框5.Input("3");
  window.编辑框3.Input(Local("谢谢惠顾"));
  On按钮13Clicked(shell, window);
  const std::string order = "3188000000001234567";
  window.编辑框1.Input(order);
  window.编辑框2.Input(Local("未收货就给差评"));
  On按钮12Clicked(shell, window);

  RatingHistory history;
  ASSERT_GT(shell.main.超级列表框1.RowCount(), 0);
  const std::string rated = shell.main.超级列表框1.Text(0, 0);
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, RecordingRater(shell, history, RatingSource::kDoubleClick, {}));
  ASSERT_FALSE(sb->RequestsTo("rate", "/remarkBuyer.jhtml").empty());

  const std::vector<std::string> own = {name.nick + "_好评 .TXT", name.nick + "_差评 .TXT", name.nick + ".ini",
                                        name.nick + "_评价记录.db"};
  if (name.getsFiles) {
    EXPECT_EQ(test::TempDir::Read(programDir.File(own[0])), Local("谢谢惠顾"));
    EXPECT_EQ(test::TempDir::Read(programDir.File(own[1])), Local(txt::kDefaultBadReview));
    EXPECT_EQ(fs::exists(programDir.File(own[2])), name.presetsInFile);
    EXPECT_EQ(history.Path(), programDir.File(own[3]));
    EXPECT_EQ(history.Problem(), "");
    const std::vector<RatingRecord> rows = history.Page({}, 0, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].orderNumber, rated);
    EXPECT_EQ(rows[0].result, RatingResult::kSucceeded);
    EXPECT_TRUE(shell.accountStorage.notice.empty());
    // Read back by the next run of the same seller.
    Shell next;
    next.programDir = shell.programDir;
    next.globals.SellerNick = Local(name.nick);
    LoadAccountSettings(next);
    EXPECT_EQ(next.globals.AutoRateDays, 3);
    EXPECT_EQ(next.globals.GeneralGoodReview, Local("谢谢惠顾"));
  } else {
    for (const std::string& file : own) EXPECT_FALSE(fs::exists(programDir.File(file))) << file;
    // Only the shared settings file (and the lock its changes hold), nothing named after the account.
    for (const std::string& entry : programDir.Entries()) {
      EXPECT_TRUE(entry == "Conifg.ini" || entry == ".Conifg.ini.lock") << entry;
    }
    EXPECT_NE(history.Problem(), "");
    EXPECT_EQ(shell.accountStorage.notice, Local("帐号名过长，设置只保存在内存中。"));
    EXPECT_EQ(StatusCount("帐号名过长，设置只保存在内存中。"), 2) << "at login and when the reading ended";
    EXPECT_EQ(shell.main.状态条1.Text(1), Local("评价完成。"));
    // The run keeps what the seller typed.
    EXPECT_EQ(shell.globals.GeneralGoodReview, Local("谢谢惠顾"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AccountNameTest, ::testing::ValuesIn(Names()),
                         [](const ::testing::TestParamInfo<Name>& info) { return "Case" + std::to_string(info.index); });

// Every name that fits for one file fits for all of them: no name passes the check for its review
// files and fails for its history.
TEST(AccountFileNames, OneLimitForEveryFile) {
  for (size_t n = Room() - 2; n <= Room() + 2; ++n) {
    const std::string nick(n, 'x');
    const bool fits = FitOfAccountName(nick) == AccountNameFit::kFits;
    EXPECT_EQ(fits, n <= Room()) << n;
    for (AccountFile f : {AccountFile::kPresets, AccountFile::kGoodReview, AccountFile::kBadReview, AccountFile::kHistory,
                          AccountFile::kHeldBuyers, AccountFile::kGoodReviewPool}) {
      EXPECT_EQ(AccountFileName(nick, f).empty(), !fits) << n;
    }
  }
  // The damaged history's name and its journal fit with the largest counter.
  const std::string longest =
      std::string(Room(), 'x') + "_评价记录.db.损坏-20261230-172233-" + std::to_string(kHistoryAsideCounterMax) + "-wal";
  EXPECT_EQ(longest.size(), size_t{NAME_MAX});
}

}  // namespace
}  // namespace rovanta
