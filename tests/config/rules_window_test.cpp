// The rules window's model: the threshold it shares with the configuration window, the refresh
// interval it stores and puts into effect, its two lists and the preview it keeps current.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "config/config_window.h"
#include "config/rules_window.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

class RulesWindowTest : public ::testing::Test {
 protected:
  RulesWindowTest() {
    shell.programDir = tmp.File("prog");
    std::filesystem::create_directory(shell.programDir);
    shell.globals.SellerNick = Local("卖家甲");
    shell.globals.GeneralGoodReview = Local("欢迎光临！");
    shell.globals.AutoRateDays = 7;
    shell.services.clock = &clock;
  }
  AccountFiles Files() const { return AccountFilesOf(shell); }

  test::TempDir tmp;
  ManualClock clock{DateTime{2026, 12, 30, 10, 0, 0}};
  Shell shell;
};

// One setting in two windows: whichever stores it, the file and the run take the value as the
// configuration window always stored it, and the other window (open, or opened later) shows it.
TEST_F(RulesWindowTest, TheThresholdStoredInEitherWindowIsShownInTheOther) {
  struct Case {
    const char* why;
    bool byRules;         // the rules window stores, else the configuration window
    const char* typed;
    const char* inFile;   // 自动评价时间 as stored
    int days;             // AutoRateDays
    const char* saverShows;
    const char* otherShows;
  };
  const Case cases[] = {
      {"the configuration window's value reaches the rules window", false, "9", "9", 9, "9", "9"},
      {"the rules window's value reaches the configuration window", true, "3", "3", 3, "3", "3"},
      {"an empty box stores the default in both", true, "", "5", 5, "", "5"},
      {"a decimal is stored as typed, shown in the other as the whole days in effect", false, "7.5", "7.5", 7, "7.5",
       "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ConfigWindowModel config;
    RulesWindowModel rules;
    OnConfigWindowCreated(shell, config);
    OnRulesWindowCreated(shell, rules);
    EditBox& saverBox = c.byRules ? rules.threshold : config.编辑框5;
    const EditBox& otherBox = c.byRules ? config.编辑框5 : rules.threshold;
    saverBox.SetText({});
    saverBox.Input(c.typed);
    if (c.byRules) {
      OnRulesSaveClicked(shell, rules);
    } else {
      On按钮13Clicked(shell, config);
    }
    EXPECT_EQ(Files().ReadAutoRateDaysText(), c.inFile);
    EXPECT_EQ(shell.globals.AutoRateDays, c.days);
    EXPECT_EQ(saverBox.Text(), c.saverShows);
    EXPECT_EQ(otherBox.Text(), c.otherShows);
    // A window opened afterwards shows the stored value too.
    RulesWindowModel later;
    OnRulesWindowCreated(shell, later);
    EXPECT_EQ(later.threshold.Text(), std::to_string(c.days));
    EXPECT_EQ((c.byRules ? rules.saveLine : config.saveFailure).Caption(), Local(txt::kSaved));
  }
}

// 刷新间隔 goes to the account's section; the session takes it, and a refresh waiting its regular
// interval waits the new one from now; a retry after a failed reading keeps its own wait.
TEST_F(RulesWindowTest, TheRefreshIntervalIsStoredAndTakesEffect) {
  struct Case {
    const char* why;
    int armedMs;          // 时钟3 before
    int failedReadings;
    const char* typed;
    int minutes;
    int armedAfter;
  };
  const Case cases[] = {
      {"a shorter interval counts from now", 30 * 60'000, 0, "5", 5, 5 * 60'000},
      {"0 stops the refresh", 30 * 60'000, 0, "0", 0, 0},
      {"an empty box is the default", 30 * 60'000, 0, "", 30, 30 * 60'000},
      {"a retry after a failed reading keeps its wait", 2 * 60'000, 2, "5", 5, 2 * 60'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    shell.session.refreshMinutes = 30;
    shell.session.failedReadings = c.failedReadings;
    shell.main.时钟3.SetInterval(c.armedMs);
    RulesWindowModel rules;
    OnRulesWindowCreated(shell, rules);
    EXPECT_EQ(rules.refreshInterval.Text(), "30");
    rules.refreshInterval.SetText({});
    rules.refreshInterval.Input(c.typed);
    OnRulesSaveClicked(shell, rules);
    EXPECT_EQ(Files().ReadRefreshIntervalText(), std::to_string(c.minutes));
    EXPECT_EQ(shell.session.refreshMinutes, c.minutes);
    EXPECT_EQ(shell.main.时钟3.Interval(), c.armedAfter);
  }
  // Both keys sit in the account's own section, beside each other.
  const std::string ini = test::TempDir::Read(shell.programDir + "/Conifg.ini");
  EXPECT_NE(ini.find(Local("[卖家甲]")), std::string::npos) << ini;
  EXPECT_NE(ini.find(Local("刷新间隔=5")), std::string::npos) << ini;
}

// The preview is computed from the hook at the marketplace's time: at once after a change of a
// list the window holds or of the threshold, soon after the order lists change, and every minute.
TEST_F(RulesWindowTest, ThePreviewFollowsEveryChangeAndTheMinute) {
  RulesWindowModel rules;
  std::vector<DateTime> asked;
  std::vector<std::string> held;
  rules.hooks.saveHeldBuyers = [&](const std::vector<std::string>& items) {
    held = items;
    return RulesStored{};
  };
  rules.hooks.preview = [&](const DateTime& now) {
    asked.push_back(now);
    std::vector<RulesPreviewEntry> out;
    for (int r = 0; r < shell.main.超级列表框1.RowCount(); ++r) {
      const std::string buyer = shell.main.超级列表框1.Text(r, 1);
      const bool isHeld = std::find(held.begin(), held.end(), buyer) != held.end();
      out.push_back({now, shell.main.超级列表框1.Text(r, 0), buyer, isHeld ? Local("保留") : Local("好评"),
                     std::to_string(shell.globals.AutoRateDays)});
    }
    return out;
  };
  shell.main.超级列表框1.InsertTop(Order{"1001", Local("买家甲")});
  OnRulesWindowCreated(shell, rules);
  ASSERT_EQ(rules.preview.Entries().size(), 1u);
  EXPECT_EQ(rules.previewTimer.Interval(), kRulesPreviewEveryMs);

  rules.heldBuyerName.Input(Local("买家甲"));
  OnRulesAddHeldClicked(shell, rules);
  EXPECT_EQ(rules.preview.Entries().at(0).what, Local("保留")) << "a held buyer changes the preview at once";

  rules.threshold.SetText("2");
  OnRulesSaveClicked(shell, rules);
  EXPECT_EQ(rules.preview.Entries().at(0).why, "2") << "the stored threshold changes it at once";

  ConfigWindowModel config;
  OnConfigWindowCreated(shell, config);
  config.编辑框5.SetText("4");
  On按钮13Clicked(shell, config);
  EXPECT_EQ(rules.preview.Entries().at(0).why, "4") << "so does the configuration window's";

  // A reading's rows come in a burst: the preview waits for the burst, then takes it whole.
  const size_t before = asked.size();
  shell.main.超级列表框1.InsertTop(Order{"1002", Local("买家乙")});
  OnRulesListsChanged(rules);
  shell.main.超级列表框1.InsertTop(Order{"1003", Local("买家丙")});
  OnRulesListsChanged(rules);
  EXPECT_EQ(rules.previewTimer.Interval(), kRulesPreviewSoonMs);
  EXPECT_EQ(asked.size(), before);
  OnRulesPreviewTimer(shell, rules);
  EXPECT_EQ(rules.preview.Entries().size(), 3u);
  EXPECT_EQ(rules.previewTimer.Interval(), kRulesPreviewEveryMs);

  // The minute's tick asks again at the clock's new time.
  clock.Set(DateTime{2026, 12, 30, 10, 1, 0});
  OnRulesPreviewTimer(shell, rules);
  EXPECT_EQ(asked.back(), (DateTime{2026, 12, 30, 10, 1, 0}));
  EXPECT_EQ(rules.preview.Entries().at(0).when, (DateTime{2026, 12, 30, 10, 1, 0}));
}

// The pool's editing, each step handed to the store; a change the store did not take is undone
// on screen; the one good text is shown while the pool is empty.
TEST_F(RulesWindowTest, ThePoolIsEditedInPlaceAndEveryStepIsStored) {
  RulesWindowModel rules;
  std::vector<std::string> stored{Local("甲")};
  bool refuse = false;
  rules.hooks.loadPool = [&] { return stored; };
  rules.hooks.savePool = [&](const std::vector<std::string>& items) {
    if (refuse) return RulesStored{false, Local("不能保存")};
    stored = items;
    return RulesStored{};
  };
  OnRulesWindowCreated(shell, rules);
  EXPECT_FALSE(rules.poolEmpty.IsVisible());
  auto add = [&](const char* text) {
    rules.poolText.Input(Local(text));
    OnRulesAddPoolClicked(shell, rules);
  };
  add("乙");
  add("丙\n{买家}");
  const std::vector<std::string> three{Local("甲"), Local("乙"), Local("丙\r\n{买家}")};
  EXPECT_EQ(stored, three);
  EXPECT_EQ(rules.poolText.Text(), "");

  OnRulesPoolRowChosen(shell, rules, 2);
  EXPECT_EQ(rules.poolText.Text(), Local("丙\r\n{买家}"));
  OnRulesMovePoolClicked(shell, rules, -1);
  EXPECT_EQ(stored, (std::vector<std::string>{Local("甲"), Local("丙\r\n{买家}"), Local("乙")}));
  EXPECT_EQ(rules.pool.CurrentRow(), 1) << "the moved text stays chosen";
  OnRulesMovePoolClicked(shell, rules, -1);
  OnRulesMovePoolClicked(shell, rules, -1);  // at the top already: nothing
  EXPECT_EQ(stored.front(), Local("丙\r\n{买家}"));

  rules.poolText.SetText(Local("丁"));
  OnRulesEditPoolClicked(shell, rules);
  EXPECT_EQ(stored, (std::vector<std::string>{Local("丁"), Local("甲"), Local("乙")}));

  refuse = true;
  OnRulesRemovePoolClicked(shell, rules);
  EXPECT_EQ(rules.pool.Items(), stored) << "a refused store leaves the list as it is in effect";
  EXPECT_EQ(rules.poolLine.Caption(), Local("不能保存"));

  refuse = false;
  for (int i = 0; i < 3; ++i) {
    OnRulesPoolRowChosen(shell, rules, 0);
    OnRulesRemovePoolClicked(shell, rules);
  }
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(rules.poolEmpty.IsVisible());
  EXPECT_EQ(rules.poolEmpty.Caption(), Local("好评库为空，使用通用好评：欢迎光临！"));
  EXPECT_EQ(rules.poolLine.Caption(), "");
}

TEST_F(RulesWindowTest, HeldBuyersAreAddedOnceAndRemoved) {
  RulesWindowModel rules;
  std::vector<std::string> stored;
  rules.hooks.saveHeldBuyers = [&](const std::vector<std::string>& items) {
    stored = items;
    return RulesStored{};
  };
  OnRulesWindowCreated(shell, rules);
  for (const char* name : {"买家甲", "买家乙", "买家甲", ""}) {
    rules.heldBuyerName.Input(Local(name));
    OnRulesAddHeldClicked(shell, rules);
  }
  EXPECT_EQ(stored, (std::vector<std::string>{Local("买家甲"), Local("买家乙")}));
  OnRulesRemoveHeldClicked(shell, rules);  // none chosen: nothing
  EXPECT_EQ(stored.size(), 2u);
  rules.heldBuyers.SetCurrentRow(0);
  OnRulesRemoveHeldClicked(shell, rules);
  EXPECT_EQ(stored, (std::vector<std::string>{Local("买家乙")}));
}

// A buyer held or released from the lists' menu while the window is open shows in its list with
// the next preview, which the change of the lists' look brings about.
TEST_F(RulesWindowTest, HeldBuyersChangedElsewhereShowWithTheNextPreview) {
  RulesWindowModel rules;
  std::vector<std::string> held{Local("买家甲")};
  rules.hooks.loadHeldBuyers = [&] { return held; };
  OnRulesWindowCreated(shell, rules);
  ASSERT_EQ(rules.heldBuyers.Items(), held);
  held.push_back(Local("买家乙"));
  OnRulesListsChanged(rules);
  OnRulesPreviewTimer(shell, rules);
  EXPECT_EQ(rules.heldBuyers.Items(), held);
}

TEST_F(RulesWindowTest, BeforeALoginTheWindowClosesItself) {
  shell.globals.SellerNick.clear();
  RulesWindowModel rules;
  bool asked = false;
  rules.hooks.preview = [&](const DateTime&) {
    asked = true;
    return std::vector<RulesPreviewEntry>{};
  };
  OnRulesWindowCreated(shell, rules);
  EXPECT_TRUE(rules.closed);
  EXPECT_FALSE(asked);
  EXPECT_EQ(rules.previewTimer.Interval(), 0);
}

}  // namespace
}  // namespace rovanta
