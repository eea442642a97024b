#include "shell/held_buyers.h"

#include "text/deal_time.h"
#include "text/readings.h"

namespace rovanta {

bool IsHeldBuyer(const Session& session, const std::string& buyer) {
  return !buyer.empty() && session.rules.heldBuyers.count(buyer) != 0;
}

std::optional<double> HoursLeft(const Shell& shell, const OrderList& list, int row) {
  const std::string& dealTime = list.Text(row, 2);
  if (dealTime.empty()) return std::nullopt;
  const DateTime now = MarketClockOf(shell).Now();
  return (kRatingWindowDays - DaysBetween(now, ReadDateTime(dealTime))) * 24;
}

void NoteRowLeavingUnrated(Shell& shell, const OrderList& list, int row) {
  if (&list != &shell.main.超级列表框1 || !shell.session.heldOrderClosed) return;
  const std::string& buyer = list.Text(row, 1);
  if (!IsHeldBuyer(shell.session, buyer)) return;
  const std::optional<double> left = HoursLeft(shell, list, row);
  if (!left || *left > 0) return;
  shell.session.heldOrderClosed(list.Text(row, 0), buyer);
}

}  // namespace rovanta
