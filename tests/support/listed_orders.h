#pragma once
// Orders as the reading leaves them in a list, for tests that start from filled lists.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/order.h"
#include "shell/order_list.h"
#include "text/readings.h"

namespace rovanta::test {

// An order whose deal time has been read as `dealTimeText` (the marketplace's own text) and
// whose days left were last shown as `daysLeftTenths` (none: not shown yet).
inline Order DatedOrder(std::string number, std::string buyer, std::string dealTimeText,
                        std::optional<int64_t> daysLeftTenths = {}) {
  Order order;
  order.number = std::move(number);
  order.buyer = std::move(buyer);
  if (!dealTimeText.empty()) order.dealTime = DealTime{ReadDateTime(dealTimeText), std::move(dealTimeText)};
  order.daysLeftTenths = daysLeftTenths;
  return order;
}

// An order of 超级列表框2: the buyer has rated.
inline Order BuyerRatedOrder(std::string number, std::string buyer) {
  Order order;
  order.number = std::move(number);
  order.buyer = std::move(buyer);
  order.buyerRated = true;
  return order;
}

// Row `row` of `list` dated as the deadline reader dates it from `dealTimeText`, its days left
// not shown yet.
inline void SetDealTime(OrderList& list, int row, std::string dealTimeText) {
  list.Change(row, [&](Order& order) { order.dealTime = DealTime{ReadDateTime(dealTimeText), dealTimeText}; });
}

// Row `row` of `list` back to an order whose deal time is still to be read.
inline void ForgetDealTime(OrderList& list, int row) {
  list.Change(row, [](Order& order) {
    order.dealTime.reset();
    order.daysLeftTenths.reset();
  });
}

}  // namespace rovanta::test
