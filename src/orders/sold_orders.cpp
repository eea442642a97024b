#include "orders/sold_orders.h"

#include <algorithm>
#include <limits>

#include "text/text_between.h"
#include "orders/rating_deadlines.h"
#include "platform/endpoints.h"
#include "shell/login_check.h"
#include "shell/requests.h"
#include "text/ascii.h"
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
// Works on the caller's copy, which it changes.
std::string DecodePageTextInPlace(std::string& text) {
  std::replace(text.begin(), text.end(), '\\', '%');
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
  std::vector<PatternMatch> matches = OrderPattern().All(block);
  page.orders.reserve(matches.size());
  // A page repeats a handful of status texts, and decoding depends on the text alone, so each
  // distinct one is decoded once.
  std::vector<std::pair<std::string, std::string>> statuses;  // as written, decoded
  for (PatternMatch& m : matches) {
    auto known = std::find_if(statuses.begin(), statuses.end(),
                              [&m](const auto& s) { return s.first == m[patterns::order::kRatingStatus]; });
    if (known == statuses.end()) {
      std::string raw = m[patterns::order::kRatingStatus];
      std::string decoded = DecodePageTextInPlace(m.captures[patterns::order::kRatingStatus]);
      statuses.emplace_back(std::move(raw), std::move(decoded));
      known = statuses.end() - 1;
    }
    page.orders.push_back(SoldOrder{std::move(m.captures[patterns::order::kOrderNumber]),
                                     DecodePageTextInPlace(m.captures[patterns::order::kBuyer]), known->second});
  }
  if (auto m = CurrentPagePattern().First(block)) page.currentPage = ReadInteger((*m)[1]);
  return page;
}

}  // namespace

std::string PostSoldItemsQuery(Shell& shell, int32_t page) {
  if (!SendFormPost(shell, SoldItemsQueryUrl(shell.endpoints), SoldItemsQueryBody(page, shell.globals.SellerUserId))) return {};
  const std::string& body = LastReplyBody(shell);
  if (!NoteLoginPageReply(shell) && OrderBlock(body).empty()) DoubtLogin(shell, "query-reply");
  return body;
}

SoldItemsPage ParseSoldItemsPage(std::string_view body) { return ParseBlock(OrderBlock(body)); }

bool BuyerHasRated(const SoldOrder& order) { return order.status == Local(txt::kBuyerHasRated); }

FilledPage FillListsFromPage(Shell& shell, std::string_view body) { return FillListsFromPage(shell, ParseSoldItemsPage(body)); }

FilledPage FillListsFromPage(Shell& shell, SoldItemsPage page) {
  for (SoldOrder& order : page.orders) {
    const bool rated = BuyerHasRated(order);
    OrderList& target = rated ? shell.main.超级列表框2 : shell.main.超级列表框1;
    // An order that could never be fetched or rated safely is not listed at all.
    if (!AllAsciiDigits(order.orderNumber)) continue;
    if (target.ContainsOrder(order.orderNumber)) continue;
    Order listed;
    listed.number = std::move(order.orderNumber);
    listed.buyer = std::move(order.buyer);
    listed.buyerRated = rated;
    target.InsertTop(std::move(listed));
  }
  return FilledPage{page.hasOrderBlock, page.orders.size(), page.currentPage};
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
  return HttpsAddress(endpoints.trade, kSoldItemsPath) + "?ommentStatus=I_HAS_NOT_COMMENT";
}

void QuerySoldOrders(Shell& shell, int32_t page) {
  QuerySoldOrdersWith(shell, page, [&shell](int32_t p) { return PostSoldItemsQuery(shell, p); });
}

void QuerySoldOrdersWith(Shell& shell, int32_t page, const SoldItemsFetch& fetch) {
  const QueryEnd end = ReadSoldItemsPages(shell, page, fetch, [&shell](SoldItemsPage& p) { FillListsFromPage(shell, std::move(p)); });
  if (end == QueryEnd::kLastPage) {
    if (shell.session.afterReading) shell.session.afterReading();
    return ReadRatingDeadlines(shell);
  }
  if (end == QueryEnd::kNoReply) {
    // An empty reply may be a lost login or a passing fault. The browser looks at the page
    // without being shown: the login page or a verification there shows it (the page handlers
    // do), the sold-items page itself leaves the seller nothing to do. A verification already
    // on screen is left as it is.
    Browser* browser = shell.services.超文本浏览框1;
    if (browser && !BrowserShowsVerification(shell)) browser->Navigate(HttpsAddress(shell.endpoints.trade, kSoldItemsPath));
  }
  if (EndedEarly(end)) ArmReadingRetry(shell, end);
}

bool EndedEarly(QueryEnd end) {
  return end == QueryEnd::kNoReply || end == QueryEnd::kNoOrderBlock || end == QueryEnd::kTooManyOrders;
}

int32_t ReadingRetryMinutes(int32_t failures) {
  static constexpr int32_t kSteps[] = {1, 2, 4, 8};
  if (failures < 1) failures = 1;
  return failures <= 4 ? kSteps[failures - 1] : 15;
}

void ArmReadingRetry(Shell& shell, QueryEnd end) {
  int32_t& failures = shell.session.failedReadings;
  if (failures < std::numeric_limits<int32_t>::max()) ++failures;
  const int32_t minutes = ReadingRetryMinutes(failures);
  shell.main.时钟3.SetInterval(minutes * 60'000);
  shell.main.状态条1.SetText(1, Local(txt::kReadingFailedPrefix) + std::to_string(minutes) + Local(txt::kReadingRetrySuffix));
  const char* why = end == QueryEnd::kNoReply ? "no-reply" : end == QueryEnd::kNoOrderBlock ? "no-order-block" : "too-many-orders";
  LogEvent(shell, "timer", std::string("name=reading ended=") + why + " retry-minutes=" + std::to_string(minutes));
}

QueryEnd ReadSoldItemsPages(Shell& shell, int32_t page, const SoldItemsFetch& fetch,
                            const std::function<void(SoldItemsPage& page)>& onPage) {
  // A loop rather than a call per page, so that thousands of pages do not deepen the stack;
  // every page's rows are in place before the next page is asked for.
  for (int32_t pagesRead = 0;;) {
    shell.main.时钟2.SetInterval(0);
    shell.main.时钟1.SetInterval(0);
    shell.main.时钟3.SetInterval(0);
    if (shell.session.login.IsLost()) return QueryEnd::kLoginLost;
    if (!AllAsciiDigits(shell.globals.SellerUserId)) return QueryEnd::kNoUserId;  // never sends a value the page gave unchecked

    const std::string body = fetch(page);
    if (shell.session.login.IsLost()) return QueryEnd::kLoginLost;
    if (body.empty()) return QueryEnd::kNoReply;
    // The lists come to the front, unless the browser waits for the seller's verification code.
    Browser* browser = shell.services.超文本浏览框1;
    if (browser && !BrowserShowsVerification(shell)) browser->LowerToBottom();

    SoldItemsPage parsed = ParseSoldItemsPage(body);
    if (!parsed.hasOrderBlock) return QueryEnd::kNoOrderBlock;
    const size_t n = parsed.orders.size();
    const auto current = parsed.currentPage;
    onPage(parsed);
    ++pagesRead;
    if (n > kSoldItemsPageSize) return QueryEnd::kTooManyOrders;
    if (n == kSoldItemsPageSize) {
      // A full page asks for the next one, but only when the reply's page number moves the
      // query forward; otherwise (no page number, the same page again) this was the last page.
      if (current && *current >= page && *current < std::numeric_limits<int32_t>::max() &&
          pagesRead < kMaxSoldItemsPages) {
        page = *current + 1;
        continue;
      }
    }
    shell.session.failedReadings = 0;
    return QueryEnd::kLastPage;
  }
}

}  // namespace rovanta
