// The sold-items query and page, and the trade detail page with its deal time.
#include <algorithm>
#include <cstdlib>

#include "codec.h"
#include "json.h"
#include "market.h"

namespace sandbox {
namespace {

constexpr int kPageSize = 15;

struct Field {
  const char* name;
  const char* value;  // nullptr: checked on its own
};

// The sold-items search form, in the order the marketplace's own form sends it.
const Field kQueryFields[] = {
    {"event_submit_do_query", "1"}, {"closeorder_flag", "1"}, {"isArchive", "false"}, {"isArchiveDefault", "0"},
    {"user_type", "1"}, {"pageNum", nullptr}, {"order", "desc"}, {"order_type", "orderList"}, {"isQueryMore", ""},
    {"select_shop_name", ""}, {"isOwnOfficialShop", "false"}, {"sellerNumID", nullptr}, {"from_flag", ""},
    {"timeStamp", ""}, {"sessionID", ""}, {"authType", "1"}, {"auctionTitle", ""}, {"bizOrderTimeBegin", ""},
    {"bizOrderHourBegin", "00"}, {"bizOrderMinBegin", ""}, {"bizOrderTimeEnd", ""}, {"bizOrderHourEnd", "00"},
    {"bizOrderMinEnd", ""}, {"buyerNick", ""}, {"auctionStatus", "ALL"}, {"commentStatus", "I_HAS_NOT_COMMENT"},
    {"bizOrderId", ""}, {"logisticsService", "ALL"}, {"tradeDissension", "ALL"}, {"auctionType", "0"},
    {"queryBizType", ""}, {"shopName", "All"}, {"action", "itemlist/QueryAction"},
};

// Accepts 1 to 999999 written as plain ASCII digits without a leading zero. The six-digit limit
// matters to the caller: std::atoi cannot overflow on such a text, and neither can the row offset
// OrderBlock computes from the page, at most 999998 * 15 = 14999970.
bool PositiveNumber(const std::string& s) {
  if (s.empty() || s.size() > 6 || s[0] == '0') return false;
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

// Checks the posted search form by position against kQueryFields and answers with the list page,
// or with the same page carrying the first problem found. A form with the right fields in another
// order is refused too, because names are compared index by index.
void Market::SoldItemsQuery(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) {
    // Logged out: an empty answer.
    res.SetHeader("Content-Type", "text/html; charset=gbk");
    return;
  }
  auto fields = ParseForm(c.req.body);
  std::string problem;
  size_t n = sizeof kQueryFields / sizeof kQueryFields[0];
  // This check must come before the loop: a wrong count sets problem, which keeps the loop from
  // running, so fields[i] cannot read past the end of a short form.
  if (fields.size() != n) problem = "expected " + std::to_string(n) + " fields, got " + std::to_string(fields.size());
  for (size_t i = 0; problem.empty() && i < n; ++i) {
    const auto& [name, value] = fields[i];
    // The name is compared first, so the branches after it know which field they hold. A table
    // value of nullptr skips the exact comparison and leaves pageNum and sellerNumID to their own
    // tests; an empty string in the table still demands an empty value.
    if (name != kQueryFields[i].name) {
      problem = "field " + std::to_string(i + 1) + " is " + name + ", expected " + kQueryFields[i].name;
    } else if (kQueryFields[i].value && value != kQueryFields[i].value) {
      problem = name + "=" + value + ", expected " + kQueryFields[i].value;
    } else if (name == "pageNum" && !PositiveNumber(value)) {
      problem = "pageNum=" + value;
    } else if (name == "sellerNumID" && value != seed_.userId) {
      problem = "sellerNumID=" + value;
    }
  }
  // Page 0 is only a filler here, since a non-empty message makes SoldItemsPage return before it
  // asks for any orders.
  if (!problem.empty()) return SoldItemsPage(c, res, 0, "查询条件有误：" + problem);
  // The loop has already passed pageNum through PositiveNumber, so atoi gets a clean number of 1
  // or more. The empty message selects the list.
  SoldItemsPage(c, res, std::atoi(FormValue(c.req.body, "pageNum").c_str()), {});
}

// Builds the data of one list page as JSON, escaped for the script string literal SoldItemsPage
// puts it in. Only orders the seller can still rate are listed: rating, hiding or expiry takes an
// order out and moves later ones up, so the same page number can show other orders on the next
// request.
std::string Market::OrderBlock(int page) const {
  std::vector<const Order*> open;
  for (const auto& o : orders_)
    if (!o.sellerRated && !o.hidden && !o.expired) open.push_back(&o);
  // Newest deal first. The stable sort keeps orders with equal deal times in their orders_
  // sequence, so they do not change places between two page requests.
  std::stable_sort(open.begin(), open.end(), [](const Order* a, const Order* b) { return a->dealEpoch > b->dealEpoch; });
  int total = int(open.size());
  // Rounds up without floating point: 0 orders give 0 pages, 15 give 1 and 16 give 2.
  int pages = (total + kPageSize - 1) / kPageSize;

  Json mainOrders = Json::Array();
  // Page 2 starts at index 15 and ends after index 29 or at the last order. A page past the end
  // yields an empty mainOrders with the totals still filled in, and page 0 would start at -15,
  // which the i >= 0 test stops at once.
  for (int i = (page - 1) * kPageSize, k = 0; i >= 0 && i < total && k < kPageSize; ++i, ++k) {
    const Order& o = *open[size_t(i)];
    const SeedOrder& s = o.seed;
    Json subOrders = Json::Array();
    for (const auto& item : s.items) {
      Json itemInfo = Json::Object();
      itemInfo.Set("title", Json::String(item.title))
          .Set("skuText", Json::String(item.sku))
          .Set("pic", Json::String(item.pictUrl));
      subOrders.Push(std::move(Json::Object().Set("id", Json::String(item.id)).Set("itemInfo", std::move(itemInfo))));
    }
    Json orderInfo = Json::Object();
    orderInfo.Set("id", Json::String(s.order)).Set("createTime", Json::String(o.createTime));
    Json buyer = Json::Object();
    buyer.Set("nick", Json::String(s.buyer))
        .Set("url", Json::String("//" + Host("rate") + "/user-rate-" + s.buyerId + ".htm?userID=" + s.buyer + "&from=sold"));
    Json statusInfo = Json::Object();
    statusInfo.Set("text", Json::String("交易成功"))
        .Set("url", Json::String("//" + Host("trade") + "/trade/detail/trade_item_detail.htm?biz_order_id=" + s.order +
                                 "&his=false"));
    Json operation = Json::Object();
    // The link stays the same whether or not the buyer has rated; only its text changes. It
    // carries the order number, which is what RatingForm looks up, and not the parent trade id
    // that RatingPost expects.
    operation.Set("style", Json::String("t16"))
        .Set("text", Json::String(s.buyerRated ? "对方已评" : "评价"))
        .Set("url", Json::String("//" + Host("rate") + "/remarkBuyer.jhtml?tradeID=" + s.order));
    Json mainOrder = Json::Object();
    mainOrder.Set("id", Json::String(s.order))
        .Set("orderInfo", std::move(orderInfo))
        .Set("buyer", std::move(buyer))
        .Set("subOrders", std::move(subOrders))
        .Set("statusInfo", std::move(statusInfo))
        .Set("operations", std::move(Json::Array().Push(std::move(operation))));
    mainOrders.Push(std::move(mainOrder));
  }
  Json pageInfo = Json::Object();
  // The totals count the open orders of all pages, not just the ones in this slice, so a client
  // can tell from any page how many more to fetch.
  pageInfo.Set("currentPage", Json::Number(page))
      .Set("pageSize", Json::Number(kPageSize))
      .Set("totalNumber", Json::Number(total))
      .Set("totalPage", Json::Number(pages));
  Json block = Json::Object();
  block.Set("mainOrders", std::move(mainOrders)).Set("page", std::move(pageInfo));
  const std::string json = block.Dump();
  return ScriptEscape(json);
}

// Shows either an error or the order list, never both. The text is put together in UTF-8 and
// converted once at the end, so the pieces added on the way must all be UTF-8.
void Market::SoldItemsPage(Ctx& c, HttpResponse& res, int page, std::string_view message) {
  // SoldItemsQuery has answered logged-out requests before it gets here, so this redirect serves
  // callers that open the page directly.
  if (c.sid.empty()) return LoginRedirect(res);
  std::string body =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
      "<title>已卖出的宝贝</title>\n</head>\n<body>\n<h2>已卖出的宝贝</h2>\n";
  if (!message.empty()) {
    // The message can repeat field names and values from the post, hence the escaping.
    body += "<p class=\"error\">" + HtmlEscape(message) + "</p>\n</body>\n</html>\n";
    return Html(res, Utf8ToGbk(body), "gbk");
  }
  // OrderBlock's text goes between double quotes as it is, because it comes back already escaped.
  // The browser script fills the table through textContent, so a nick or title containing markup
  // shows as text. It reads operations[0] unchecked, which holds because OrderBlock gives every
  // order exactly one operation.
  body += "<script>\nvar data = JSON.parse(\"" + OrderBlock(page) + "\");\n</script>\n"
          "<table id=\"J_SoldList\"></table>\n"
          "<script>\n"
          "(function () {\n"
          "  var t = document.getElementById('J_SoldList');\n"
          "  data.mainOrders.forEach(function (o) {\n"
          "    var r = t.insertRow(-1);\n"
          "    r.insertCell(-1).textContent = o.id;\n"
          "    r.insertCell(-1).textContent = o.buyer.nick;\n"
          "    r.insertCell(-1).textContent = o.subOrders.map(function (s) { return s.itemInfo.title; }).join(' / ');\n"
          "    r.insertCell(-1).textContent = o.operations[0].text;\n"
          "  });\n"
          "})();\n"
          "</script>\n</body>\n</html>\n";
  Html(res, Utf8ToGbk(body), "gbk");
}

// Gives the order's number and its three times as name and value pairs under
// mainOrder.orderInfo.lines[0].content, escaped like OrderBlock's result for a script string.
std::string Market::DealTimeBlock(const Order& o) const {
  Json lines = Json::Array();
  // The first entry spells out the pair type for the whole list. Its second half is a reference,
  // so the loop reads the order's own strings without copying them.
  for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"订单编号:", o.seed.order},
                                    {"创建时间:", o.createTime},
                                    {"付款时间:", o.payTime},
                                    {"成交时间:", o.dealTime}})
    lines.Push(std::move(Json::Object().Set("name", Json::String(name)).Set("value", Json::String(value))));
  Json orderInfo = Json::Object();
  // Two levels of arrays: lines holds a single group, and the four pairs sit in that group's
  // content.
  orderInfo.Set("lines", std::move(Json::Array().Push(std::move(Json::Object().Set("content", std::move(lines))))));
  Json mainOrder = Json::Object();
  mainOrder.Set("id", Json::String(o.seed.order))
      .Set("orderInfo", std::move(orderInfo))
      .Set("buyer", std::move(Json::Object().Set("nick", Json::String(o.seed.buyer))));
  const std::string json = std::move(Json::Object().Set("mainOrder", std::move(mainOrder))).Dump();
  return ScriptEscape(json);
}

// The checks run in a fixed order: login, a request without a number, the security check, then
// whether the order exists.
void Market::DetailPage(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) return LoginRedirect(res);
  std::string number = FormValue(c.req.query, "bizOrderId");
  if (number.empty()) {
    // The browser sent here after a refused detail request: the security check when it is
    // still due, else straight on to the archived detail page.
    if (!securityPassed_) return Redirect(res, Https("sec", "/query.htm?from=trade_detail"));
    return Redirect(res, Https("archive", "/trade/detail/trade_item_detail.htm"));
  }
  Order* o = FindOrder(number);
  // Only orders marked verify are held back, and only until securityPassed_ is set. An unknown
  // number passes this line and gets the page saying the order does not exist.
  if (o && o->seed.verify && !securityPassed_) return Redirect(res, Https("sec", "/query.htm?from=trade_detail"));
  std::string body =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
      "<title>交易详情</title>\n</head>\n<body>\n";
  if (!o) {
    body += "<p>订单不存在。</p>\n</body>\n</html>\n";
  } else {
    body += "<div id=\"detail\"></div>\n<script>\nvar detailData = JSON.parse(\"" + DealTimeBlock(*o) + "\");\n</script>\n"
            "</body>\n</html>\n";
  }
  Html(res, Utf8ToGbk(body), "gbk");
}

// Runs one order command and returns "ok" or a text starting with "error". It changes the state
// the pages read: hidden drops an order from OrderBlock, and failRatings_ makes RatingPost refuse.
std::string Market::OrderControl(const std::string& cmd, const std::vector<std::string>& args) {
  // Testing for an empty list first protects args[0] below. Only fail-rating may have a second
  // argument, so "fail-rating 123 2" passes and "hide-order 123 2" gets the usage text.
  if (args.empty() || (cmd != "fail-rating" && args.size() != 1) || args.size() > 2)
    return "error usage: hide-order ORDER | show-order ORDER | fail-rating ORDER [N]";
  Order* o = FindOrder(args[0]);
  if (!o) return "error no order " + args[0];
  if (cmd == "fail-rating") {
    // N defaults to 1. Text that is not a number becomes 0 in atoi and so cancels the refusals, as
    // an explicit 0 or a negative number does.
    const int times = args.size() == 2 ? std::atoi(args[1].c_str()) : 1;
    if (times <= 0) {
      failRatings_.erase(o->seed.order);
    } else {
      // A new count replaces what was left of an earlier one; it does not add to it.
      failRatings_[o->seed.order] = times;
    }
    return "ok";
  }
  o->hidden = cmd == "hide-order";
  return "ok";
}

}  // namespace sandbox
