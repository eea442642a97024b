// The good texts the marketplace receives, through the real handlers against the sandbox: a pool
// of texts taken in turn by the double-click, the batch and the auto-rater, kept across a new
// login, and the one good text of the account as it always was when there is no pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "config/account_dir.h"
#include "history/history_texts.h"
#include "history/rating_history.h"
#include "orders/refresh_orders.h"
#include "rating/rating_commands.h"
#include "rating/recording_rater.h"
#include "rating/rating_timers.h"
#include "support/reliability_fixture.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::test {
namespace {

std::string SeedOrder(int i) { return std::to_string(7100000000000000000LL + i); }

std::string L(const std::string& utf8) { return Utf8ToLocal(utf8); }

// One rating post as the marketplace received it: its order and the review text of each item,
// as the bytes of the form (UTF-8, as the requester sends it).
struct ReceivedPost {
  std::string order;
  std::vector<std::string> texts;
};

class GoodReviewPoolTest : public MarketShellTest {
 protected:
  void SetUp() override {
    StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
    if (HasFatalFailure()) return;
    WatchLogin(shell);
  }

  // The seller's login as the browser brings it: the home page reads the account's files and the
  // lists.
  void LogIn() {
    ASSERT_NO_FATAL_FAILURE(LogInThroughHomePage());
    for (int r = 0; r < shell.main.超级列表框1.RowCount(); ++r) {
      buyers[shell.main.超级列表框1.At(r).number] = shell.main.超级列表框1.At(r).buyer;
    }
  }

  void Command(const std::string& line) { ASSERT_EQ(sb->Command(line), "ok") << line; }

  int RowOf(const std::string& order) const {
    const OrderList& list = shell.main.超级列表框1;
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.At(r).number == order) return r;
    return -1;
  }

  void DoubleClick(const std::string& order) {
    const int row = RowOf(order);
    ASSERT_GE(row, 0) << order;
    shell.main.超级列表框1.SelectOnly(row);
    On超级列表框1DoubleClicked(shell, rater);
  }

  void Batch(const std::vector<std::string>& orders) {
    shell.main.超级列表框1.ClearSelection();
    for (const std::string& order : orders) {
      ASSERT_GE(RowOf(order), 0) << order;
      shell.main.超级列表框1.SetSelected(RowOf(order), true);
    }
    shell.globals.ActiveListName = Local(txt::kList1Name);
    On评价选中订单Chosen(shell, rater);
  }

  // The rating posts since the log was last cleared, in the order they came.
  std::vector<ReceivedPost> Received() const {
    std::vector<ReceivedPost> out;
    for (const SandboxRequest& r : sb->RequestsTo("rate", "/remarkBuyer.jhtml")) {
      if (r.method != "POST") continue;
      ReceivedPost post;
      post.order = r.query.substr(r.query.find('=') + 1);
      std::stringstream fields(r.body);
      for (std::string field; std::getline(fields, field, '&');) {
        const size_t eq = field.find('=');
        if (field.rfind("rateContents", 0) == 0 && eq != std::string::npos) post.texts.push_back(field.substr(eq + 1));
      }
      out.push_back(std::move(post));
    }
    return out;
  }

  std::string SettingsFile() {
    std::ifstream in(AccountFilesOf(shell).SettingsPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::map<std::string, std::string> buyers;  // order number -> buyer, as listed
  // The one the handlers post through: the shell's own, noting whether the text it is given is
  // one the pool had to cut, as the session tells it while the post goes out.
  std::vector<bool> cutWhilePosting;
  Rater posting = [this](const Order& order, const std::string& text, const std::string& score) {
    const PoolText chosen = GoodTextFor(shell, order);
    EXPECT_EQ(chosen.text, text) << order.number;
    cutWhilePosting.push_back(chosen.cut);
    return ShellRater(shell)(order, text, score);
  };
  // Recorded as the application records every rating, so that the history says which was cut.
  RatingHistory history;
  Rater rater = RecordingRater(shell, history, RatingSource::kDoubleClick,
                               RecordingOptions{[this] { return programDir.path(); }, Explaining(posting)});
};

// Three texts in turn across a double-click, a batch and the auto-rater, and on after a new login
// from the place the settings file kept. A refused post gives its text to the next rating. The
// placeholders are replaced, "&", "+" and "%" arrive escaped as every text is, and a text too long
// after the replacement arrives cut between two characters.
TEST_F(GoodReviewPoolTest, TextsTakenInTurnAcrossCommandsTheTimerAndANewLogin) {
  const std::string longText = "{买家}" + [] {
    std::string s;
    for (int i = 0; i < 130; ++i) s += "好";
    return s;
  }();
  ASSERT_TRUE(
      AccountFilesOf(shell).WriteGoodReviewPool({L("谢谢{买家}，订单{订单号}已好评"), L("第二条 & 再见+100%"), L(longText)}).Ok());
  // What the marketplace receives for the text at each place of the pool: the requester sends the
  // form in UTF-8.
  const auto expected = [&](size_t place, const std::string& order) -> std::string {
    const std::string buyer = LocalToUtf8(buyers.at(order));
    switch (place) {
      case 0: return "谢谢" + buyer + "，订单" + order + "已好评";
      case 1: return "第二条 %26 再见%2B100%25";
      default: {
        // The buyer's 6 bytes, then as many whole characters as 255 local bytes hold: 124.
        std::string cut = buyer;
        for (int i = 0; i < 124; ++i) cut += "好";
        return cut;
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_EQ(shell.session.rules.goodPool.size(), 3u);
  ASSERT_EQ(buyers.at(SeedOrder(14)).size(), 6u);
  const std::string refused = SeedOrder(2);
  Command("fail-rating " + refused + " 1");
  sb->ClearLog();

  DoubleClick(SeedOrder(1));
  DoubleClick(refused);
  EXPECT_TRUE(shell.main.超级列表框1.ContainsOrder(refused));
  Batch({SeedOrder(3), SeedOrder(4)});
  shell.globals.AutoRateDays = 5;  // orders 11 to 14
  On时钟2Timer(shell, rater);
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 1u);  // seven posts went through
  EXPECT_NE(SettingsFile().find(L("好评序号=1")), std::string::npos) << LocalToUtf8(SettingsFile());

  // A new login reads the place back from the settings file, not from this run's memory.
  shell.session.rules = RatingRuleState{};
  ASSERT_NO_FATAL_FAILURE(LogIn());
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 1u);
  DoubleClick(refused);
  DoubleClick(SeedOrder(6));

  const std::vector<ReceivedPost> posts = Received();
  ASSERT_EQ(posts.size(), 10u);
  ASSERT_EQ(cutWhilePosting.size(), posts.size());
  size_t place = 0;
  bool refusedOnce = false;
  for (size_t i = 0; i < posts.size(); ++i) {
    SCOPED_TRACE(posts[i].order);
    ASSERT_FALSE(posts[i].texts.empty());
    for (const std::string& text : posts[i].texts) EXPECT_EQ(text, expected(place, posts[i].order));
    EXPECT_EQ(cutWhilePosting[i], place == 2);
    if (posts[i].order == refused && !refusedOnce) {
      refusedOnce = true;  // refused: the next rating gets this text
      continue;
    }
    place = (place + 1) % 3;
  }
  EXPECT_EQ(posts[1].order, refused);
  EXPECT_EQ(posts[2].order, SeedOrder(3)) << "the batch starts at its bottom row";
  // The history says which texts went out cut: those of the pool's third text that went through.
  size_t cutRows = 0;
  for (const RatingRecord& row : history.Page(HistoryFilter{}, 0, 100)) {
    if (row.reason == Local(txt::kNoteTextCut)) {
      ++cutRows;
      EXPECT_EQ(row.result, RatingResult::kSucceeded);
      EXPECT_EQ(row.sentText.size(), 254u) << row.orderNumber;
    }
  }
  EXPECT_EQ(cutRows, 3u);
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 0u);
  EXPECT_EQ(AccountFilesOf(shell).ReadGoodReviewPlace(), 0u);
  EXPECT_FALSE(shell.main.超级列表框1.ContainsOrder(refused));
}

// Without a pool file every good rating sends the account's one good text byte for byte, its
// braces unreplaced, and no place is stored.
TEST_F(GoodReviewPoolTest, WithoutAPoolEveryGoodRatingSendsTheOneGoodTextAsItStands) {
  ASSERT_TRUE(AccountFilesOf(shell).WriteGoodReview(L("欢迎{买家}光临 & {订单号}+1%")).Ok());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_TRUE(shell.session.rules.goodPool.empty());
  sb->ClearLog();

  DoubleClick(SeedOrder(1));
  Batch({SeedOrder(3), SeedOrder(4)});
  shell.globals.AutoRateDays = 5;
  On时钟2Timer(shell, rater);

  const std::vector<ReceivedPost> posts = Received();
  ASSERT_EQ(posts.size(), 7u);
  for (const ReceivedPost& post : posts) {
    SCOPED_TRACE(post.order);
    ASSERT_FALSE(post.texts.empty());
    for (const std::string& text : post.texts) EXPECT_EQ(text, "欢迎{买家}光临 %26 {订单号}%2B1%25");
  }
  EXPECT_EQ(SettingsFile().find(L("好评序号")), std::string::npos) << LocalToUtf8(SettingsFile());
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 0u);
}

// A place that cannot be stored (the settings file gone from under the program: a directory in
// its way) leaves the run going on from its place in memory, and the seller is told when the next
// reading ends.
TEST_F(GoodReviewPoolTest, APlaceThatCannotBeStoredIsToldAfterTheNextReading) {
  ASSERT_TRUE(AccountFilesOf(shell).WriteGoodReviewPool({L("第一条"), L("第二条")}).Ok());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const std::string settings = AccountFilesOf(shell).SettingsPath();
  std::remove(settings.c_str());  // there may be none yet
  ASSERT_TRUE(std::filesystem::create_directory(settings));
  DoubleClick(SeedOrder(1));
  DoubleClick(SeedOrder(2));
  EXPECT_EQ(shell.session.rules.goodPoolPlace, 0u) << "two posts went through: round the pool of two";
  RefreshSoldOrders(shell);
  EXPECT_EQ(LocalToUtf8(Status()), "修改未保存：无法写入 Conifg.ini（没有写入权限）");
}

}  // namespace
}  // namespace rovanta::test
