#pragma once
// Sold-items reply pages built in memory, in the form the marketplace writes them: the order
// data as a quoted script string with escaped quote marks and "\uXXXX" escapes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovanta::test {

// "\u5BF9\u65B9\u5DF2\u8BC4": 对方已评, the buyer has rated.
inline constexpr std::string_view kEscapedBuyerHasRated = "\\u5BF9\\u65B9\\u5DF2\\u8BC4";
// "\u7B49\u5F85\u8BC4\u4EF7": 等待评价, nobody has rated yet.
inline constexpr std::string_view kEscapedAwaitingRating = "\\u7B49\\u5F85\\u8BC4\\u4EF7";
// "\u5F20\u4E09": 张三.
inline constexpr std::string_view kEscapedZhangSan = "\\u5F20\\u4E09";

struct PageOrder {
  std::string orderNumber;
  std::string buyer = "buyer";                              // as the page writes it (escapes allowed)
  std::string status = std::string(kEscapedAwaitingRating);  // as the page writes it
};

// One order of the "mainOrders" array.
inline std::string PageOrderText(const PageOrder& o) {
  return "{\\\"buyer\\\":{\\\"nick\\\":\\\"" + o.buyer + "\\\",\\\"url\\\":\\\"//member.market/rate.htm?userID=" +
         o.buyer + "&spm=1\\\"},\\\"subOrders\\\":[{\\\"url\\\":\\\"//trade.market/detail.htm?biz_order_id=" +
         o.orderNumber + "&his=false\\\"}],\\\"statusInfo\\\":{\\\"style\\\":\\\"t16\\\",\\\"text\\\":\\\"" + o.status +
         "\\\"}},";
}

// A whole reply: some page furniture, the script block with the orders and the pager.
inline std::string SoldItemsPageText(const std::vector<PageOrder>& orders, std::optional<int> currentPage,
                                     std::string_view scriptEnd = "</script>") {
  std::string page =
      "<html><head><title>sold</title></head><body><div id=\"list\"></div>\n"
      "<script>var data = JSON.parse('{\\\"mainOrders\\\":[";
  for (const auto& o : orders) page += PageOrderText(o);
  page += "],\\\"page\\\":{";
  if (currentPage) page += "\\\"currentPage\\\":" + std::to_string(*currentPage) + ",";
  page += "\\\"pageSize\\\":15}}');\n";
  page += scriptEnd;
  page += "\n<p>footer</p></body></html>";
  return page;
}

// Order numbers are 18 digits, as the marketplace's are.
inline constexpr long long kFirstOrderNumber = 201705010000000000LL;
inline std::string OrderNumber(long long i) { return std::to_string(kFirstOrderNumber + i); }

// Orders first..first+count-1, numbered OrderNumber(first)...
inline std::vector<PageOrder> NumberedOrders(long long first, int count, std::string_view status = kEscapedAwaitingRating) {
  std::vector<PageOrder> out;
  for (int i = 0; i < count; ++i) {
    PageOrder o;
    o.orderNumber = OrderNumber(first + i);
    o.buyer = "buyer" + std::to_string(first + i);
    o.status = std::string(status);
    out.push_back(o);
  }
  return out;
}

}  // namespace rovanta::test
