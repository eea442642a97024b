#include "shell/held_buyers.h"

#include "text/deal_time.h"
#include "text/readings.h"

namespace rovanta {

bool IsHeldBuyer(const Session& session, const std::string& buyer) {
  return !buyer.empty() && session.rules.heldBuyers.count(buyer) != 0;
}

std::optional<double> HoursLeft(const Shell& shell, const OrderList& list, int row) {
  const std::optional<DealTime>& dealTime = list.At(row).dealTime;
  if (!dealTime) return std::nullopt;
  const DateTime now = MarketClockOf(shell).Now();
  return (kRatingWindowDays - DaysBetween(now, dealTime->when)) * 24;
}

void NoteRowLeavingUnrated(Shell& shell, const OrderList& list, int row) {
  if (&list != &shell.main.超级列表框1 || !shell.session.heldOrderClosed) return;
  const Order& order = list.At(row);
  if (!IsHeldBuyer(shell.session, order.buyer)) return;
  const std::optional<double> left = HoursLeft(shell, list, row);
  if (!left || *left > 0) return;
  shell.session.heldOrderClosed(order.number, order.buyer);
}

}  // namespace rovanta
