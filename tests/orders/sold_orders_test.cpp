#include "orders/sold_orders.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <map>

#include "support/orders_fixture.h"
#include "support/sold_items_pages.h"

namespace rovanta {
namespace {

using test::Column;

using test::NumberedOrders;
using test::PageOrder;
using test::SoldItemsPageText;

std::string On(long long i) { return test::OrderNumber(i); }

class FillListsTest : public test::ShellFixture {};

TEST_F(FillListsTest, RowsComeOutReversedWithinAPageAndLaterPagesOnTop) {
  FillListsFromPage(shell, SoldItemsPageText(NumberedOrders(1, 3), 1));
  FillListsFromPage(shell, SoldItemsPageText(NumberedOrders(4, 2), 2));
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), (std::vector<std::string>{On(5), On(4), On(3), On(2), On(1)}));
  EXPECT_EQ(Column(shell.main.超级列表框1, 1),
            (std::vector<std::string>{"buyer5", "buyer4", "buyer3", "buyer2", "buyer1"}));
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 0);
}

TEST_F(FillListsTest, BuyerHasRatedGoesToTheSecondListWithItsStatus) {
  std::vector<PageOrder> orders = {
      {On(1), std::string(test::kEscapedZhangSan), std::string(test::kEscapedBuyerHasRated)},
      {On(2), "plain", std::string(test::kEscapedAwaitingRating)},
  };
  const FilledPage page = FillListsFromPage(shell, SoldItemsPageText(orders, 1));
  EXPECT_EQ(page.orderMatches, 2u);

  const OrderList& first = shell.main.超级列表框1;
  const OrderList& second = shell.main.超级列表框2;
  ASSERT_EQ(second.RowCount(), 1);
  EXPECT_EQ(second.Text(0, 0), On(1));
  EXPECT_EQ(second.Text(0, 1), Local("张三"));
  EXPECT_EQ(second.Text(0, 2), Local(txt::kBuyerHasRated));
  ASSERT_EQ(first.RowCount(), 1);
  EXPECT_EQ(first.Text(0, 0), On(2));
  EXPECT_EQ(first.Text(0, 1), "plain");
  EXPECT_EQ(first.Text(0, 2), "");  // the deadline reader's column
  EXPECT_EQ(first.Text(0, 3), "");
}

TEST_F(FillListsTest, AnOrderAlreadyInItsListIsLeftAsItIs) {
  FillListsFromPage(shell, SoldItemsPageText({{On(1), "old"}}, 1));
  FillListsFromPage(shell, SoldItemsPageText({{On(1), "new"}, {On(1), "newer"}}, 1));
  ASSERT_EQ(shell.main.超级列表框1.RowCount(), 1);
  EXPECT_EQ(shell.main.超级列表框1.Text(0, 1), "old");
}

TEST_F(FillListsTest, AnOrderRatedByTheBuyerLaterIsAddedToTheSecondListAndKeptInTheFirst) {
  FillListsFromPage(shell, SoldItemsPageText({{On(1), "b"}}, 1));
  FillListsFromPage(shell, SoldItemsPageText({{On(1), "b", std::string(test::kEscapedBuyerHasRated)}}, 1));
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), std::vector<std::string>{On(1)});
  EXPECT_EQ(Column(shell.main.超级列表框2, 0), std::vector<std::string>{On(1)});
}

TEST_F(FillListsTest, OrderBlockClosedByUpperCaseScriptIsRead) {
  const FilledPage page = FillListsFromPage(shell, SoldItemsPageText(NumberedOrders(1, 2), 7, "</SCRIPT>"));
  EXPECT_TRUE(page.hasOrderBlock);
  EXPECT_EQ(page.currentPage, 7);
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 2);
}

TEST_F(FillListsTest, PageWithoutOrderBlockChangesNothing) {
  for (const std::string& body : {std::string("<html>logged out</html>"),
                                 std::string("mainOrders but no script end"),
                                 std::string("</script> before mainOrders only")}) {
    const FilledPage page = FillListsFromPage(shell, body);
    EXPECT_FALSE(page.hasOrderBlock) << body;
  }
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 0);
}

TEST_F(FillListsTest, OrderNumbersThatAreNotDigitsAreNeverListed) {
  std::vector<PageOrder> orders = {{"12a4", "x"}, {"../../logout", "x"}, {"", "x"}, {" 123", "x"}, {On(9), "ok"}};
  const FilledPage page = FillListsFromPage(shell, SoldItemsPageText(orders, 1));
  EXPECT_EQ(page.orderMatches, 5u);  // every match still counts for the paging
  EXPECT_EQ(Column(shell.main.超级列表框1, 0), std::vector<std::string>{On(9)});
}

TEST(SoldItemsQueryBodyTest, FieldsInOrderWithPageAndSellerId) {
  EXPECT_EQ(SoldItemsQueryBody(4, "123456"),
            "event_submit_do_query=1&closeorder_flag=1&isArchive=false&isArchiveDefault=0&user_type=1&pageNum=4"
            "&order=desc&order_type=orderList&isQueryMore=&select_shop_name=&isOwnOfficialShop=false"
            "&sellerNumID=123456&from_flag=&timeStamp=&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin="
            "&bizOrderHourBegin=00&bizOrderMinBegin=&bizOrderTimeEnd=&bizOrderHourEnd=00&bizOrderMinEnd="
            "&buyerNick=&auctionStatus=ALL&commentStatus=I_HAS_NOT_COMMENT&bizOrderId=&logisticsService=ALL"
            "&tradeDissension=ALL&auctionType=0&queryBizType=&shopName=All&action=itemlist/QueryAction");
}

// The paging, with the pages served from memory.
class PagingTest : public test::ShellFixture {
 protected:
  PagingTest() { shell.globals.SellerUserId = "123456"; }

  // Runs the query from page 1; `serve` answers each page asked for.
  void Run(std::function<std::string(int32_t)> serve) {
    QuerySoldOrdersWith(shell, 1, [&](int32_t page) {
      asked.push_back(page);
      rowsWhenAsked.push_back(shell.main.超级列表框1.RowCount() + shell.main.超级列表框2.RowCount());
      return serve(page);
    });
  }
  int DeadlineRuns() const { return StatusCount(txt::kReadingDeadlines); }

  std::vector<int32_t> asked;
  std::vector<int> rowsWhenAsked;
};

// Orders that go to the second list, so the deadline reader has nothing to fetch.
std::vector<PageOrder> RatedOrders(long long first, int count) {
  return NumberedOrders(first, count, test::kEscapedBuyerHasRated);
}

TEST_F(PagingTest, FullPageAsksForItsCurrentPagePlusOneThenAShortPageEndsWithTheDeadlineReader) {
  Run([](int32_t page) {
    return page == 1 ? SoldItemsPageText(RatedOrders(1, 15), 3) : SoldItemsPageText({}, page);
  });
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(rowsWhenAsked, (std::vector<int>{0, 15}));  // a page's rows are in before the next is asked for
  EXPECT_EQ(DeadlineRuns(), 1);
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"bottom", "bottom"}));
}

TEST_F(PagingTest, EachPageStopsBothTimersFirst) {
  shell.main.时钟1.SetInterval(600000);
  shell.main.时钟2.SetInterval(60000);
  timerEvents.clear();
  Run([](int32_t page) { return page == 1 ? SoldItemsPageText(RatedOrders(1, 15), 1) : SoldItemsPageText({}, 2); });
  EXPECT_EQ(timerEvents, (std::vector<std::string>{"2:0", "1:0", "2:0", "1:0",  // the two pages
                                                   "1:0", "2:0", "1:600000", "2:60000"}));  // the reader
}

TEST_F(PagingTest, ThePagesOfAThreePageQueryEndWithLaterPagesOnTop) {
  Run([](int32_t page) {
    if (page == 3) return SoldItemsPageText(NumberedOrders(300, 2), 3);
    return SoldItemsPageText(NumberedOrders(page * 100LL, 15), page);
  });
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 2, 3}));
  const OrderList& first = shell.main.超级列表框1;
  ASSERT_EQ(first.RowCount(), 32);
  EXPECT_EQ(first.Text(0, 0), On(301));
  EXPECT_EQ(first.Text(1, 0), On(300));
  EXPECT_EQ(first.Text(2, 0), On(214));  // page 2's last order
  EXPECT_EQ(first.Text(16, 0), On(200));
  EXPECT_EQ(first.Text(17, 0), On(114));
  EXPECT_EQ(first.Text(31, 0), On(100));
}

// A reply that names no page number, or does not move the query forward, is the last page.
TEST_F(PagingTest, PagingEndsWhenTheReplyDoesNotMoveForward) {
  struct Case {
    const char* name;
    std::function<std::string(int32_t)> serve;
    std::vector<int32_t> asked;
  };
  const std::vector<Case> cases = {
      {"same page forever", [](int32_t) { return SoldItemsPageText(RatedOrders(1, 15), 1); }, {1, 2}},
      {"no page number", [](int32_t) { return SoldItemsPageText(RatedOrders(1, 15), std::nullopt); }, {1}},
      {"page number not a number",
       [](int32_t) {
         std::string p = SoldItemsPageText(RatedOrders(1, 15), 1);
         const auto at = p.find("currentPage\\\":1");
         p.replace(at, 15, "currentPage\\\":x");
         return p;
       },
       {1}},
      {"last possible page", [](int32_t) { return SoldItemsPageText(RatedOrders(1, 15), 2147483647); }, {1}},
  };
  for (const auto& c : cases) {
    asked.clear();
    statusTexts.clear();
    Run(c.serve);
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(DeadlineRuns(), 1) << c.name;
  }
}

TEST_F(PagingTest, MoreThanFifteenOrdersStopsWithoutAnotherPageOrTheDeadlineReader) {
  Run([](int32_t) { return SoldItemsPageText(RatedOrders(1, 16), 1); });
  EXPECT_EQ(asked, std::vector<int32_t>{1});
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 16);
  EXPECT_EQ(DeadlineRuns(), 0);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
}

// The browser looks at the page out of sight: only a login page or a verification shows it.
TEST_F(PagingTest, EmptyAnswerSendsTheHiddenBrowserToTheSoldItemsPageAndChangesNoList) {
  FillListsFromPage(shell, SoldItemsPageText(NumberedOrders(1, 2), 1));
  shell.main.时钟1.SetInterval(600000);
  shell.main.时钟2.SetInterval(60000);
  browser.visible = false;  // the login step hid it
  Run([](int32_t) { return std::string(); });
  EXPECT_FALSE(browser.visible);
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_EQ(browser.navigations, std::vector<std::string>{"https://trade.market.test/trade/itemlist/list_sold_items.htm"});
  EXPECT_EQ(shell.main.超级列表框1.RowCount(), 2);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(shell.main.时钟2.Interval(), 0);
  EXPECT_EQ(DeadlineRuns(), 0);
}

TEST_F(PagingTest, ReplyWithoutOrderBlockStopsAndKeepsTimersStopped) {
  shell.main.时钟1.SetInterval(600000);
  Run([](int32_t) { return std::string("<html>please log in</html>"); });
  EXPECT_EQ(asked, std::vector<int32_t>{1});
  EXPECT_EQ(browser.calls, std::vector<std::string>{"bottom"});
  EXPECT_EQ(DeadlineRuns(), 0);
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
}

TEST_F(PagingTest, NoOrderMatchesRunsTheDeadlineReader) {
  Run([](int32_t) { return SoldItemsPageText({}, 1); });
  EXPECT_EQ(DeadlineRuns(), 1);
  EXPECT_EQ(shell.main.时钟2.Interval(), 60000);
}

TEST_F(PagingTest, SellerIdThatIsNotDigitsSendsNothing) {
  for (const char* id : {"", "12&pageNum=9", "abc", "12 3"}) {
    shell.globals.SellerUserId = id;
    Run([](int32_t) { return SoldItemsPageText({}, 1); });
    EXPECT_TRUE(asked.empty()) << id;
  }
  EXPECT_EQ(shell.main.时钟1.Interval(), 0);
  EXPECT_EQ(DeadlineRuns(), 0);
}

// Thousands of pages run in a small stack: the paging does not nest a call per page.
TEST_F(PagingTest, ThousandsOfPagesDoNotDeepenTheStack) {
  std::function<void()> work = [this] {
    Run([](int32_t page) {
      return page <= 4000 ? SoldItemsPageText(RatedOrders(page * 15LL, 15), page) : SoldItemsPageText({}, page);
    });
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(asked.size(), 4001u);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), 60000);
  EXPECT_EQ(DeadlineRuns(), 1);
}

}  // namespace
}  // namespace rovanta
