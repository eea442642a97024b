#include "orders/sold_orders.h"

#include <limits>

#include "orders/cut_between.h"
#include "orders/digits.h"
#include "orders/rating_deadlines.h"
#include "text/page_patterns.h"
#include "text/readings.h"
#include "text/system_texts.h"
#include "text/unescape.h"

namespace rovanta {

namespace {

const PagePattern& OrderPattern() {
  static const PagePattern pattern(patterns::kOrder);
  return pattern;
}

const PagePattern& CurrentPagePattern() {
  static const PagePattern pattern(patterns::kCurrentPage);
  return pattern;
}

// The page writes its non-ASCII characters as "\uXXXX"; as "%uXXXX" Unescape decodes them.
std::string DecodePageText(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '%';
  }
  return Unescape(text);
}

std::string OrderBlock(std::string_view body) {
  std::string block = CutBetween(body, "mainOrders", "</script>");
  if (block.empty()) block = CutBetween(body, "mainOrders", "</SCRIPT>");
  return block;
}

SoldItemsPage ParseBlock(std::string_view block) {
  SoldItemsPage page;
  if (block.empty()) return page;
  page.hasOrderBlock = true;
  page.orders = OrderPattern().All(block);
  if (auto m = CurrentPagePattern().First(block)) page.currentPage = ReadInteger((*m)[1]);
  return page;
}

std::string PostSoldItemsQuery(Shell& shell, int32_t page) {
  auto& requester = shell.globals.HttpRequester;
  if (!requester) return {};  // no request object: every request fails with an empty reply
  requester->Open("POST", SoldItemsQueryUrl(shell.endpoints), false);
  requester->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  requester->Send(SoldItemsQueryBody(page, shell.globals.SellerUserId));
  return requester->ResponseBody();
}

}  // namespace

SoldItemsPage ParseSoldItemsPage(std::string_view body) { return ParseBlock(OrderBlock(body)); }

SoldItemsPage FillListsFromPage(Shell& shell, std::string_view body) {
  SoldItemsPage page = ParseSoldItemsPage(body);
  const std::string& buyerHasRated = Local(txt::kBuyerHasRated);
  for (const PatternMatch& m : page.orders) {
    const std::string& orderNumber = m[2];
    std::string status = DecodePageText(m[3]);
    const bool rated = status == buyerHasRated;
    OrderList& target = rated ? shell.main.超级列表框2 : shell.main.超级列表框1;
    // An order that could never be fetched or rated safely is not listed at all.
    if (!IsDecimalDigits(orderNumber)) continue;
    if (target.ContainsOrder(orderNumber)) continue;
    std::vector<std::string> cells{orderNumber, DecodePageText(m[1])};
    if (rated) cells.push_back(std::move(status));
    target.InsertTop(std::move(cells));
  }
  return page;
}

std::string SoldItemsQueryBody(int32_t page, std::string_view sellerUserId) {
  std::string body;
  body.reserve(640 + sellerUserId.size());
  body += "event_submit_do_query=1&closeorder_flag=1&isArchive=false&isArchiveDefault=0&user_type=1&pageNum=";
  body += std::to_string(page);
  body += "&order=desc&order_type=orderList&isQueryMore=&select_shop_name=&isOwnOfficialShop=false&sellerNumID=";
  body += sellerUserId;
  body +=
      "&from_flag=&timeStamp=&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin=&bizOrderHourBegin=00"
      "&bizOrderMinBegin=&bizOrderTimeEnd=&bizOrderHourEnd=00&bizOrderMinEnd=&buyerNick=&auctionStatus=ALL"
      "&commentStatus=I_HAS_NOT_COMMENT&bizOrderId=&logisticsService=ALL&tradeDissension=ALL&auctionType=0"
      "&queryBizType=&shopName=All&action=itemlist/QueryAction";
  return body;
}

std::string SoldItemsQueryUrl(const Endpoints& endpoints) {
  return "https://" + endpoints.trade + "/trade/itemlist/list_sold_items.htm?ommentStatus=I_HAS_NOT_COMMENT";
}

void QuerySoldOrders(Shell& shell, int32_t page) {
  QuerySoldOrdersWith(shell, page, [&shell](int32_t p) { return PostSoldItemsQuery(shell, p); });
}

void QuerySoldOrdersWith(Shell& shell, int32_t page, const SoldItemsFetch& fetch) {
  // A loop rather than a call per page, so that thousands of pages do not deepen the stack;
  // every page's rows are in place before the next page is asked for.
  for (int32_t pagesRead = 0;;) {
    shell.main.时钟2.SetInterval(0);
    shell.main.时钟1.SetInterval(0);
    if (!IsDecimalDigits(shell.globals.SellerUserId)) return;  // never sends a value the page gave unchecked

    const std::string body = fetch(page);
    Browser* browser = shell.services.超文本浏览框1;
    if (body.empty()) {
      // The login is gone: let the browser cover the lists and take the seller to the page.
      if (browser) {
        browser->RaiseToTop();
        browser->Navigate("https://" + shell.endpoints.trade + "/trade/itemlist/list_sold_items.htm");
      }
      return;
    }
    if (browser) browser->LowerToBottom();

    const SoldItemsPage result = FillListsFromPage(shell, body);
    if (!result.hasOrderBlock) return;
    ++pagesRead;
    const size_t n = result.orders.size();
    if (n > kSoldItemsPageSize) return;
    if (n == kSoldItemsPageSize) {
      // A full page asks for the next one, but only when the reply's page number moves the
      // query forward; otherwise (no page number, the same page again) this was the last page.
      const auto current = result.currentPage;
      if (current && *current >= page && *current < std::numeric_limits<int32_t>::max() &&
          pagesRead < kMaxSoldItemsPages) {
        page = *current + 1;
        continue;
      }
    }
    ReadRatingDeadlines(shell);
    return;
  }
}

}  // namespace rovanta
