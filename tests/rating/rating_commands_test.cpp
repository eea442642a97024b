#include "rating/rating_commands.h"

#include <gtest/gtest.h>
#include <map>

#include "config/account_files.h"
#include "rating/submit_rating.h"
#include "shell/context_menu.h"
#include "support/fakes.h"
#include "support/list_columns.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

struct Call {
  std::string orderNumber, reviewText, score;
  friend bool operator==(const Call&, const Call&) = default;
};

// A rater whose results the test sets per order number (1 unless told otherwise).
struct ScriptedRater {
  std::vector<Call> calls;
  std::map<std::string, int32_t> results;
  Rater Get() {
    return [this](const Order& order, const std::string& t, const std::string& s) {
      calls.push_back({order.number, t, s});
      auto it = results.find(order.number);
      return it == results.end() ? 1 : it->second;
    };
  }
  std::vector<std::string> Orders() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.orderNumber);
    return out;
  }
};

std::vector<std::string> Column0(const OrderList& list) { return test::Column(list, 0); }

class RatingCommandsTest : public ::testing::Test {
 protected:
  RatingCommandsTest() {
    shell.programDir = dir;
    shell.endpoints.rating = "rate.market.localhost:8443";
    shell.services.windows = &windows;
    shell.globals.SellerNick = Local("卖家甲");
    shell.globals.GeneralGoodReview = Local("欢迎光临！");
    shell.globals.GeneralBadReview = Local("互相的！");
    // Rows top to bottom: 101, 102, 103, 104 and 201, 202, 203.
    for (const char* n : {"104", "103", "102", "101"}) shell.main.超级列表框1.InsertTop({n, "buyer"});
    for (const char* n : {"203", "202", "201"}) shell.main.超级列表框2.InsertTop({n, "buyer"});
  }
  test::TempDir tmp;
  std::string dir = tmp.path();
  Shell shell;
  test::RecordingWindows windows;
  ScriptedRater rater;
};

TEST_F(RatingCommandsTest, DoubleClickWithoutSelectionDoesNothing) {
  On超级列表框1DoubleClicked(shell, rater.Get());
  On超级列表框2DoubleClicked(shell, rater.Get());
  EXPECT_TRUE(rater.calls.empty());
  EXPECT_EQ(shell.globals.ActiveListName, "");
  EXPECT_EQ(windows.secondaryOpened, 0);
}

TEST_F(RatingCommandsTest, GoodDoubleClickRatesTopMostSelectedRowAndRemovesItOnSuccess) {
  shell.main.超级列表框1.SetSelected(1, true);
  shell.main.超级列表框1.SetSelected(3, true);
  On超级列表框1DoubleClicked(shell, rater.Get());
  ASSERT_EQ(rater.calls.size(), 1u);
  EXPECT_EQ(rater.calls[0], (Call{"102", Local("欢迎光临！"), "1"}));
  EXPECT_EQ(Column0(shell.main.超级列表框1), (std::vector<std::string>{"101", "103", "104"}));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kRated));
  EXPECT_EQ(shell.globals.ActiveListName, Local(txt::kList1Name));
}

TEST_F(RatingCommandsTest, FailedGoodDoubleClickKeepsRowAndSaysWhy) {
  shell.main.状态条1.SetText(1, "before");
  shell.main.超级列表框1.SelectOnly(0);
  rater.results["101"] = 0;
  On超级列表框1DoubleClicked(shell, rater.Get());
  EXPECT_EQ(rater.calls.size(), 1u);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 4);
  // A rater that tells no reason.
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("评价失败：评价未成功"));
}

TEST_F(RatingCommandsTest, BadDoubleClickShowsBuyersPageThenRemovesRowOnceWindowClosed) {
  shell.main.超级列表框2.SelectOnly(1);
  bool rowPresentWhileOpen = false;
  std::string urlWhileOpen;
  windows.whileSecondaryOpen = [&] {
    rowPresentWhileOpen = shell.main.超级列表框2.ContainsOrder("202");
    urlWhileOpen = shell.globals.PendingDetailUrl;
    EXPECT_EQ(shell.main.状态条1.Text(1), "");
  };
  On超级列表框2DoubleClicked(shell, rater.Get());
  ASSERT_EQ(rater.calls.size(), 1u);
  EXPECT_EQ(rater.calls[0], (Call{"202", Local("互相的！"), "-1"}));
  EXPECT_EQ(windows.secondaryOpened, 1);
  EXPECT_TRUE(rowPresentWhileOpen);
  EXPECT_EQ(urlWhileOpen, "https://rate.market.localhost:8443/RateDetailSeller.htm?parentTradeId=202");
  EXPECT_EQ(Column0(shell.main.超级列表框2), (std::vector<std::string>{"201", "203"}));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kBadRatedSeeBuyer));
  EXPECT_EQ(shell.globals.ActiveListName, Local(txt::kList2Name));
}

TEST_F(RatingCommandsTest, FailedBadDoubleClickOpensNothingAndKeepsRow) {
  shell.main.超级列表框2.SelectOnly(0);
  rater.results["201"] = 0;
  On超级列表框2DoubleClicked(shell, rater.Get());
  EXPECT_EQ(windows.secondaryOpened, 0);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 3);
  EXPECT_EQ(shell.globals.PendingDetailUrl, "");
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("评价失败：评价未成功"));
}

TEST_F(RatingCommandsTest, BadDoubleClickRemovesTheRatedOrderEvenWhenRowsMovedMeanwhile) {
  shell.main.超级列表框2.SelectOnly(1);  // 202
  windows.whileSecondaryOpen = [&] { shell.main.超级列表框2.InsertTop({"200", "new"}); };
  On超级列表框2DoubleClicked(shell, rater.Get());
  EXPECT_EQ(Column0(shell.main.超级列表框2), (std::vector<std::string>{"200", "201", "203"}));
}

TEST_F(RatingCommandsTest, BadRatingPostsPresetWhenStoredElseGeneralBadReview) {
  AccountFiles files(shell.programDir, shell.globals.SellerNick);
  ASSERT_TRUE(files.WritePreset("202", Local("发货后拒收")));
  EXPECT_EQ(BadReviewFor(shell, "202"), Local("发货后拒收"));
  EXPECT_EQ(BadReviewFor(shell, "203"), Local("互相的！"));

  shell.main.超级列表框2.SelectOnly(1);
  On超级列表框2DoubleClicked(shell, rater.Get());
  shell.main.超级列表框2.SelectOnly(1);  // now 203
  On超级列表框2DoubleClicked(shell, rater.Get());
  ASSERT_EQ(rater.calls.size(), 2u);
  EXPECT_EQ(rater.calls[0], (Call{"202", Local("发货后拒收"), "-1"}));
  EXPECT_EQ(rater.calls[1], (Call{"203", Local("互相的！"), "-1"}));
}

TEST_F(RatingCommandsTest, PresetOfAnotherAccountIsNotUsed) {
  ASSERT_TRUE(AccountFiles(shell.programDir, Local("卖家乙")).WritePreset("202", Local("别家的")));
  EXPECT_EQ(BadReviewFor(shell, "202"), Local("互相的！"));
}

TEST_F(RatingCommandsTest, BatchOnFirstListRatesBottomRowFirstAndRemovesAll) {
  for (int r : {0, 2, 3}) shell.main.超级列表框1.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell, rater.Get());
  EXPECT_EQ(rater.Orders(), (std::vector<std::string>{"104", "103", "101"}));
  for (const Call& c : rater.calls) EXPECT_EQ(c.score, "1");
  EXPECT_EQ(Column0(shell.main.超级列表框1), std::vector<std::string>{"102"});
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kBatchGoodDone));
  EXPECT_EQ(shell.globals.ActiveListName, "");
  EXPECT_EQ(windows.secondaryOpened, 0);
}

// While each order is rated the seller sees which of how many it is, as text and as a count;
// the closing text replaces it and the count goes.
TEST_F(RatingCommandsTest, BatchCountsItsOrdersInTheStatusBarWhileItRuns) {
  for (int r : {0, 2, 3}) shell.main.超级列表框1.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> counts;
  Rater watching = [&](const Order&, const std::string&, const std::string&) {
    const StatusBar& status = shell.main.状态条1;
    texts.push_back(status.Text(1));
    counts.emplace_back(status.HasProgress() ? status.ProgressValue() : -1, status.ProgressMaximum());
    return 1;
  };
  On评价选中订单Chosen(shell, watching);
  EXPECT_EQ(texts, (std::vector<std::string>{Local("正在评价 1/3"), Local("正在评价 2/3"), Local("正在评价 3/3")}));
  EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kBatchGoodDone));
  EXPECT_FALSE(shell.main.状态条1.HasProgress());
}

// The batch used to remove every row and claim success whatever the ratings gave.
TEST_F(RatingCommandsTest, BatchKeepsFailedRowsAndSaysHowManyFailed) {
  for (int r : {0, 1, 2, 3}) shell.main.超级列表框1.SetSelected(r, true);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  rater.results["103"] = 0;
  rater.results["101"] = 0;
  On评价选中订单Chosen(shell, rater.Get());
  EXPECT_EQ(rater.Orders(), (std::vector<std::string>{"104", "103", "102", "101"}));
  EXPECT_EQ(Column0(shell.main.超级列表框1), (std::vector<std::string>{"101", "103"}));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("有 2 个订单评价失败，仍留在列表中。"));
  EXPECT_TRUE(shell.main.超级列表框1.IsSelected(0));
  EXPECT_EQ(shell.globals.ActiveListName, "");
}

TEST_F(RatingCommandsTest, BatchOnSecondListTouchesOnlySecondListAndOpensOverview) {
  shell.main.超级列表框1.SelectOnly(0);
  shell.main.超级列表框2.SelectOnly(2);
  shell.globals.ActiveListName = Local(txt::kList2Name);
  std::string urlWhileOpen;
  windows.whileSecondaryOpen = [&] { urlWhileOpen = shell.globals.PendingDetailUrl; };
  On评价选中订单Chosen(shell, rater.Get());
  ASSERT_EQ(rater.calls.size(), 1u);
  EXPECT_EQ(rater.calls[0], (Call{"203", Local("互相的！"), "-1"}));
  EXPECT_EQ(Column0(shell.main.超级列表框2), (std::vector<std::string>{"201", "202"}));
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 4);
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kBatchBadDone));
  EXPECT_EQ(windows.secondaryOpened, 1);
  EXPECT_EQ(urlWhileOpen, "https://rate.market.localhost:8443/myRate.htm");
  EXPECT_EQ(shell.globals.ActiveListName, "");
}

// 超级列表框2 holds at most one selected row, so its batch rates one order or none.
TEST_F(RatingCommandsTest, BatchOnSecondListOpensOverviewUnlessItsRatingFailed) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    std::vector<std::string> failing;
    bool opens;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"no selection", {}, {}, true, Local(txt::kBatchBadDone)},
      {"it succeeds", {0}, {}, true, Local(txt::kBatchBadDone)},
      {"the only one fails", {1}, {"202"}, false, Local("有 1 个订单评价失败，仍留在列表中。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    s.programDir = dir;
    s.services.windows = &windows;
    for (const char* n : {"202", "201"}) s.main.超级列表框2.InsertTop({n});
    for (int r : c.selected) s.main.超级列表框2.SetSelected(r, true);
    ScriptedRater local;
    for (const auto& n : c.failing) local.results[n] = 0;
    s.globals.ActiveListName = Local(txt::kList2Name);
    windows.secondaryOpened = 0;
    On评价选中订单Chosen(s, local.Get());
    EXPECT_EQ(windows.secondaryOpened, c.opens ? 1 : 0);
    EXPECT_EQ(s.main.状态条1.Text(1), c.status);
    EXPECT_EQ(s.main.超级列表框2.RowCount(), 2 - static_cast<int>(c.selected.size() - c.failing.size()));
  }
}

TEST_F(RatingCommandsTest, BatchWithNoListNamedOnlyEmptiesActiveListName) {
  shell.main.超级列表框1.SelectOnly(0);
  shell.globals.ActiveListName = "x";
  On评价选中订单Chosen(shell, rater.Get());
  EXPECT_TRUE(rater.calls.empty());
  EXPECT_EQ(shell.globals.ActiveListName, "");
  EXPECT_EQ(shell.main.状态条1.Text(1), "");
}

TEST_F(RatingCommandsTest, MenuOpenedOnSecondListAfterDoubleClickOnFirstWorksOnSecond) {
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, rater.Get());
  shell.main.超级列表框1.SelectOnly(0);
  shell.main.超级列表框2.SelectOnly(0);
  On超级列表框2ContextMenu(shell);
  On评价选中订单Chosen(shell, rater.Get());
  EXPECT_EQ(rater.Orders(), (std::vector<std::string>{"101", "201"}));
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 3);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 2);
}

TEST_F(RatingCommandsTest, OrderNumberThatIsNotDigitsHasNoPreset) {
  AccountFiles files(shell.programDir, shell.globals.SellerNick);
  for (const char* n : {"12a", "1 2", "-12"}) {
    static_cast<void>(files.WritePreset(n, "stored"));  // refused or not, no preset comes of it
    EXPECT_EQ(BadReviewFor(shell, n), Local("互相的！")) << n;
  }
  EXPECT_EQ(BadReviewFor(shell, ""), Local("互相的！"));
}

}  // namespace
}  // namespace rovanta
