// The rating history as the seller's commands fill it: the real engine posts to the sandbox
// through the recording rater of each command, and the history holds what was posted, by
// which command, and how it ended.
#include "rating/recording_rater.h"

#include <gtest/gtest.h>

#include "history/history_texts.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "support/fakes.h"
#include "support/listed_orders.h"
#include "support/manual_clock.h"
#include "support/read_only_dir.h"
#include "support/rating_sandbox.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

namespace target = test::SandboxTarget;

class RecordingRaterSandboxTest : public test::RatingSandboxTest {
 protected:
  RecordingRaterSandboxTest() : clock(DateTime{2026, 12, 30, 9, 15, 0}) {}

  void SetUp() override {
    test::RatingSandboxTest::SetUp();
    if (HasFatalFailure()) return;
    shell.programDir = dir.path();
    shell.services.clock = &clock;
    shell.services.windows = &windows;
    shell.globals.SellerNick = Utf8ToLocal("测试卖家");
    shell.globals.GeneralGoodReview = Utf8ToLocal("欢迎光临，\"好评\"！");
    shell.globals.GeneralBadReview = Utf8ToLocal("互相的！");
    // Rows as the query and the deadline reader leave them, top to bottom 1001, 1002, 1003.
    for (const char* n : {"1003", "1002", "1001"}) {
      shell.main.超级列表框1.InsertTop(test::DatedOrder(n, Utf8ToLocal(std::string("买家") + n), "2026-12-20 10:00:00", 40));
    }
    shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder("1004", "buyer_d"));
  }

  Rater For(RatingSource source) { return RecordingRater(shell, history, source); }
  // The order of 超级列表框1 numbered `number`, as a command hands it to the rater.
  Order Listed(const std::string& number) const {
    const OrderList& list = shell.main.超级列表框1;
    return list.At(list.RowOfOrder(number, 0));
  }
  std::vector<RatingRecord> Rows() const { return history.Page({}, 0, 100); }

  test::TempDir dir;
  ManualClock clock;
  test::RecordingWindows windows;
  RatingHistory history;
};

TEST_F(RecordingRaterSandboxTest, EachCommandRecordsWhatItPostedAndHowItEnded) {
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, For(RatingSource::kDoubleClick));  // 1001

  shell.main.超级列表框2.SelectOnly(0);
  On超级列表框2DoubleClicked(shell, For(RatingSource::kDoubleClick));  // 1004, bad

  test::SandboxFaultOptions once;
  once.times = 1;
  ASSERT_TRUE(sb->SetFault(target::kRatingPost, "error", once));  // the batch's first: 1002
  shell.main.超级列表框1.SelectOnly(0);
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell, For(RatingSource::kBatch));

  clock.Set(DateTime{2026, 12, 31, 12, 0, 0});
  shell.globals.AutoRateDays = 5;  // 1003's window closes in under 4 days
  On时钟2Timer(shell, For(RatingSource::kAuto));

  // The batch kept 1002, which failed; the auto-rating then rated it along with 1003.
  EXPECT_EQ(sb->RatedOrders(), (std::vector<std::string>{"1001", "1004", "1002", "1003"}));
  const std::vector<RatingRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  struct Expected {
    const char* order;
    const char* buyer;
    const char* list;
    const char* score;
    RatingSource source;
    RatingResult result;
    const char* reason;
    const char* time;
  };
  const Expected expected[] = {
      {"1003", "买家1003", "超级列表1", "1", RatingSource::kAuto, RatingResult::kSucceeded, "", "2026-12-31 12:00:00"},
      {"1002", "买家1002", "超级列表1", "1", RatingSource::kAuto, RatingResult::kSucceeded, "", "2026-12-31 12:00:00"},
      {"1002", "买家1002", "超级列表1", "1", RatingSource::kBatch, RatingResult::kFailed, "回复不是评价成功页面",
       "2026-12-30 09:15:00"},
      {"1004", "buyer_d", "超级列表2", "-1", RatingSource::kDoubleClick, RatingResult::kSucceeded, "",
       "2026-12-30 09:15:00"},
      {"1001", "买家1001", "超级列表1", "1", RatingSource::kDoubleClick, RatingResult::kSucceeded, "",
       "2026-12-30 09:15:00"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Expected& e = expected[i];
    const RatingRecord& r = rows[i];
    SCOPED_TRACE(e.order);
    EXPECT_EQ(r.orderNumber, e.order);
    EXPECT_EQ(r.account, Utf8ToLocal("测试卖家"));
    EXPECT_EQ(r.buyerName, Utf8ToLocal(e.buyer));
    EXPECT_EQ(r.list, Utf8ToLocal(e.list));
    EXPECT_EQ(r.score, e.score);
    EXPECT_EQ(r.source, e.source);
    EXPECT_EQ(r.result, e.result);
    EXPECT_EQ(r.reason, Utf8ToLocal(e.reason));
    EXPECT_EQ(r.time, e.time);
    EXPECT_EQ(r.reviewText, Utf8ToLocal(e.score == std::string("1") ? "欢迎光临，\"好评\"！" : "互相的！"));
  }
  EXPECT_TRUE(history.Problem().empty());
}

TEST_F(RecordingRaterSandboxTest, AFailureKeepsTheStepItStoppedAt) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* reason;
  } cases[] = {
      {"empty form page", [&] { sb->SetFault(target::kRatingForm, "empty"); }, "评价页面无回应"},
      {"logged out: the login page instead of the form", [&] { sb->ForgetSessions(); }, "登录已失效，未提交"},
      {"form without a header field", [&] { sb->SetFault(target::kRatingForm, "missing"); }, "评价表单缺少字段"},
      {"empty reply to the post", [&] { sb->SetFault(target::kRatingPost, "empty"); }, "提交评价后无回应"},
      {"refused post", [&] { sb->SetFault(target::kRatingPost, "error"); }, "回复不是评价成功页面"},
  };
  const Rater rate = For(RatingSource::kDoubleClick);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(rate(Listed("1001"), "x", "1"), 0);
    const std::vector<RatingRecord> rows = history.Page({}, 0, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, RatingResult::kFailed);
    EXPECT_EQ(rows[0].reason, Utf8ToLocal(c.reason));
    sb->ClearFaults();
    sb->LogInto(cookies);
    shell.session.login.MarkRestored();  // as the next login through the browser would
  }
  EXPECT_TRUE(sb->RatedOrders().empty());
}

// The marketplace records a rating and its reply is lost: the history says what the form, read
// back, shows, and an outcome nobody could read back yet stays 未知 until the next try reads it
// back instead of posting again.
TEST_F(RecordingRaterSandboxTest, RatingWhoseReplyWasLostIsSettledByReadingTheFormBackNeverPostedTwice) {
  const Rater rate = For(RatingSource::kDoubleClick);
  OrderList& list1 = shell.main.超级列表框1;

  // Reset after the marketplace took it; the form read back says rated.
  ASSERT_TRUE(sb->SetFault(target::kRatingPost, "reset-after", test::SandboxFaultOptions().Times(1)));
  list1.SelectOnly(0);  // 1001
  On超级列表框1DoubleClicked(shell, rate);
  EXPECT_FALSE(list1.ContainsOrder("1001"));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kRated));
  std::vector<RatingRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].result, RatingResult::kSucceeded);
  EXPECT_EQ(rows[0].reason, Local(txt::kNoteReplyLost));

  // The same, and the read-back fails too: the outcome is not known, and says so.
  ASSERT_TRUE(sb->SetFault(target::kRatingPost, "reset-after", test::SandboxFaultOptions().Times(1)));
  // Every read-back (libcurl tries a reset GET once more on a fresh connection).
  ASSERT_TRUE(sb->SetFault(target::kRatingForm, "reset", test::SandboxFaultOptions().After(1)));
  list1.SelectOnly(0);  // 1002
  On超级列表框1DoubleClicked(shell, rate);
  sb->ClearFaults();
  EXPECT_TRUE(list1.ContainsOrder("1002"));
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].orderNumber, "1002");
  EXPECT_EQ(rows[0].result, RatingResult::kUnknown);
  EXPECT_EQ(rows[0].reason, Local(txt::kFailUnsettled));

  // The next try reads the form back first: rated, so nothing is posted and no row added.
  On超级列表框1DoubleClicked(shell, rate);
  EXPECT_FALSE(list1.ContainsOrder("1002"));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kRated));
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].result, RatingResult::kSucceeded);
  EXPECT_EQ(rows[0].reason, Local(txt::kNoteReadBack));

  // An order rated elsewhere before the tool posted: 成功, not counted among the tool's ratings.
  ASSERT_EQ(SubmitRating(shell, "1003", "x", "1"), 1);
  list1.SelectOnly(0);  // 1003
  On超级列表框1DoubleClicked(shell, rate);
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].result, RatingResult::kSucceeded);
  EXPECT_EQ(rows[0].reason, Local(txt::kNoteRatedElsewhere));
  const std::vector<DayCount> days = history.PostedPerDay("2026-12-30", 1);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].succeeded, 2);

  size_t posts = 0;
  for (const auto& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) posts += r.method == "POST" ? 1 : 0;
  EXPECT_EQ(posts, 3u) << "1001, 1002 and 1003 once each";
  EXPECT_EQ(sb->RatedOrders(), (std::vector<std::string>{"1001", "1002", "1003"}));
}

// A double-click whose rating failed says why in part 1 of the status bar, in the seller's words,
// on either list; the row stays and no window opens.
TEST_F(RecordingRaterSandboxTest, FailedDoubleClickSaysWhyOnTheStatusBar) {
  const struct {
    const char* name;
    const char* target;
    const char* kind;
    bool bad;  // the double-click on 超级列表框2
    const char* status;
    const char* toolTip;  // how the requester's own account begins; empty: none
  } cases[] = {
      {"refused good rating", target::kRatingPost, "error", false, "评价失败：回复不是评价成功页面", ""},
      {"empty form page", target::kRatingForm, "empty", false, "评价失败：评价页面无回应", ""},
      {"connection reset under the form", target::kRatingForm, "reset", false, "评价失败：评价页面无回应",
       "connect"},
      {"refused bad rating", target::kRatingPost, "error", true, "评价失败：回复不是评价成功页面", ""},
      {"bad rating, form without a field", target::kRatingForm, "missing", true, "评价失败：评价表单缺少字段", ""},
  };
  const Rater rate = For(RatingSource::kDoubleClick);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sb->SetFault(c.target, c.kind));
    shell.main.状态条1.SetText(1, "");
    OrderList& list = c.bad ? shell.main.超级列表框2 : shell.main.超级列表框1;
    const int rows = list.RowCount();
    list.SelectOnly(0);
    if (c.bad) {
      On超级列表框2DoubleClicked(shell, rate);
    } else {
      On超级列表框1DoubleClicked(shell, rate);
    }
    EXPECT_EQ(shell.main.状态条1.Text(1), Utf8ToLocal(c.status));
    EXPECT_EQ(shell.main.状态条1.ToolTip(1).rfind(c.toolTip, 0), 0u) << shell.main.状态条1.ToolTip(1);
    EXPECT_EQ(shell.main.状态条1.ToolTip(1).empty(), *c.toolTip == '\0') << shell.main.状态条1.ToolTip(1);
    EXPECT_EQ(list.RowCount(), rows);
    EXPECT_EQ(windows.secondaryOpened, 0);
    sb->ClearFaults();
  }
  EXPECT_TRUE(sb->RatedOrders().empty());
}

// The login ends during a batch: the rating that meets it is recorded as not sent for want of the
// login, the rows after it are not tried, and every row stays.
TEST_F(RecordingRaterSandboxTest, BatchRatingThatMeetsTheLostLoginIsRecordedAsSuch) {
  OrderList& list1 = shell.main.超级列表框1;
  for (int r = 0; r < list1.RowCount(); ++r) list1.SetSelected(r, true);
  sb->ForgetSessions();
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On评价选中订单Chosen(shell, For(RatingSource::kBatch));
  const std::vector<RatingRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 1u) << "the rows after it are not tried";
  EXPECT_EQ(rows[0].orderNumber, "1003");
  EXPECT_EQ(rows[0].result, RatingResult::kFailed);
  EXPECT_EQ(rows[0].reason, Local(txt::kFailLoginLost));
  EXPECT_EQ(list1.RowCount(), 3);
  EXPECT_TRUE(shell.session.login.IsLost());
  EXPECT_TRUE(sb->RatedOrders().empty());
}

TEST_F(RecordingRaterSandboxTest, AnUnwritableHistoryHoldsNoRatingBack) {
  test::ReadOnlyDir readOnly(dir.path());
  if (!readOnly.Holds()) GTEST_SKIP() << "this file system cannot make a directory read-only for root";
  shell.main.超级列表框1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, For(RatingSource::kDoubleClick));
  // Posted, its row gone and the status said so, as without a history.
  EXPECT_EQ(sb->RatedOrders(), std::vector<std::string>{"1001"});
  EXPECT_FALSE(shell.main.超级列表框1.ContainsOrder("1001"));
  EXPECT_EQ(shell.main.状态条1.Text(1), Local(txt::kRated));
  // The history says why it has nothing.
  EXPECT_EQ(history.Problem().rfind(Local(txt::kHistoryUnwritable), 0), 0u) << LocalToUtf8(history.Problem());
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(test::TempDir::EntriesOf(dir.path()).empty());
}

}  // namespace
}  // namespace rovanta
