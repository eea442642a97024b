#pragma once
// One listed order: what the marketplace said of it and what the tool keeps about it. The order
// lists hold these and work out their cells' texts from them; the engine reads and changes the
// fields, never the texts.
#include <cstdint>
#include <optional>
#include <string>

#include "text/readings.h"

namespace rovanta {

// The main window's list an order is in.
enum class OrderListId {
  kNone,         // in neither (an order made up by a test, a list of its own)
  k超级列表框1,  // neither side has rated
  k超级列表框2,  // the buyer has rated
};

// An order whose auto-rating failed, and when it may be tried again.
struct AutoRateRetry {
  int refusals = 0;     // the marketplace's refusals since the backoff last started
  DateTime lastTry;
  int waitMinutes = 0;  // after lastTry
};

// The deal time (the buyer's confirmed receipt) as read from the order's detail page.
struct DealTime {
  DateTime when;     // kEarliestDateTime when the text cannot be read
  std::string text;  // the marketplace's own writing of it, never empty: what the list shows
};

// Every field has a default, so that an order can be written with only the first few given.
struct Order {
  std::string number{};  // digits, as the marketplace lists it
  std::string buyer{};   // the buyer's name (local text)
  OrderListId list = OrderListId::kNone;  // set by the list that holds the order
  bool buyerRated = false;                // "对方已评": the buyer has rated the seller
  std::optional<DealTime> dealTime{};     // absent until the detail page has been read
  // Days left in the rating window when last worked out (DaysLeftTenths: 12.5 days is 125), as
  // the list shows them; absent until the deadline reader has come to the order.
  std::optional<int64_t> daysLeftTenths{};
  // The auto-rater's failed tries of this order; absent while none has failed. It goes with the
  // row, so it never outlives the order's place in the list.
  std::optional<AutoRateRetry> autoRate{};
};

}  // namespace rovanta
