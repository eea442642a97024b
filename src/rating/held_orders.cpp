/*
 * Scans the order list for held buyers' orders in their last day and raises a tray balloon for
 * each; the session's set of told numbers keeps repeated calls from announcing a listed order
 * twice.
 */
#include "rating/held_orders.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "shell/chrome.h"
#include "shell/held_buyers.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

constexpr double kWarnHoursBefore = 24;

}  // namespace

void WarnOfHeldOrdersDue(Shell& shell) {
  const OrderList& list = shell.main.超级列表框1;
  auto& told = shell.session.heldDueTold;
  // erase gives the next iterator, so removal doesn't break the walk; an order listed again later
  // can be announced anew.
  for (auto it = told.begin(); it != told.end();) it = list.ContainsOrder(*it) ? std::next(it) : told.erase(it);
  for (int r = 0; r < list.RowCount(); ++r) {
    const std::string& buyer = list.At(r).buyer;
    if (!IsHeldBuyer(shell.session, buyer)) continue;
    const std::optional<double> left = HoursLeft(shell, list, r);
    if (!left || *left <= 0 || *left >= kWarnHoursBefore) continue;
    const std::string& orderNumber = list.At(r).number;
    // Recorded only after the checks above, so an order seen too early still gets its balloon
    // later.
    if (!told.insert(orderNumber).second) continue;
    // 5.9 hours left reads as 5, 0.4 as 0.
    const std::string text = Local(txt::kHeldDueBuyer) + buyer + Local(txt::kHeldDueOrder) + orderNumber +
                             Local(txt::kHeldDueIn) + std::to_string(static_cast<int>(std::floor(*left))) +
                             Local(txt::kHeldDueHours);
    shell.main.托盘图标1.ShowBalloon(Balloon{shell.globals.SellerNick, text, kTrayBalloonKind, kTrayBalloonTimeoutMs});
  }
}

}  // namespace rovanta
