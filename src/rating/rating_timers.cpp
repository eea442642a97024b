#include "rating/rating_timers.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <string>

#include "account/login_watch.h"
#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "rating/held_orders.h"
#include "rating/rating_plan.h"
#include "rating/submit_rating.h"
#include "shell/activity.h"
#include "shell/chrome.h"
#include "shell/requests.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// The next wait of an order whose rating has just failed the way `end` says.
void NoteFailure(AutoRateRetry& retry, const RatingEnd& end, const DateTime& now) {
  constexpr int kSteps = static_cast<int>(std::size(kAutoRateBackoffMinutes));
  if (end.kind == RatingEnd::Kind::kTransport) retry.refusals = 0;
  retry.waitMinutes = kAutoRateBackoffMinutes[std::min(retry.refusals, kSteps - 1)];
  if (end.kind != RatingEnd::Kind::kTransport) ++retry.refusals;
  retry.lastTry = now;
}

void ShowRunSummary(Shell& shell, int rated, int failed) {
  if (rated == 0 && failed == 0) return;
  std::string text = Local(txt::kAutoRatedPrefix) + std::to_string(rated) + Local(txt::kAutoRatedSuffix);
  if (failed > 0) text += Local(txt::kAutoFailedPrefix) + std::to_string(failed) + Local(txt::kAutoFailedSuffix);
  shell.main.托盘图标1.ShowBalloon(Balloon{shell.globals.SellerNick, text, kTrayBalloonKind, kTrayBalloonTimeoutMs});
}

}  // namespace

void On时钟2Timer(Shell& shell, const Rater& rate) {
  shell.main.时钟2.SetInterval(0);
  const LoginState& login = shell.session.login;
  if (login.IsLost()) {
    LogEvent(shell, "timer", "name=auto-rate skipped=login-lost");
    return;  // the login watch starts the timers again after the next login
  }
  const Rater rater = RaterOrShell(shell, rate);
  const Clock& clock = MarketClockOf(shell);

  OrderList& list = shell.main.超级列表框1;
  const RatingRules rules = RatingRulesOf(shell);
  const int n = list.RowCount();
  std::deque<int> toRemove;  // highest row first
  int rated = 0;
  int failed = 0;
  for (int r = 0; r < n; ++r) {
    if (!list.At(r).dealTime) continue;
    const DateTime now = clock.Now();
    // Shown as the plan reads it: an order whose days show as 5.0 is not below 5.
    const int64_t daysLeft = DaysLeftTenths(list.At(r).dealTime->when, now);
    if (DueNow(PlanOrderOf(list.At(r)), rules, now)) {
      // The rater's own copy: nothing it sets off can pull the order from under it.
      const Order order = list.At(r);
      shell.session.lastRating = RatingEnd{};
      if (RateGood(shell, rater, order) == 1) {
        toRemove.push_front(r);
        NoteAutoRating(shell, order.number, true);
        ++rated;
        continue;
      }
      // A lost login is no failure of the order: the run ends, and the order waits for the login,
      // its backoff to start again.
      if (login.IsLost()) {
        list.Change(r, [](Order& o) { o.autoRate.reset(); });
        break;
      }
      NoteAutoRating(shell, order.number, false);
      const RatingEnd& end = shell.session.lastRating;
      if (end.kind == RatingEnd::Kind::kClosed) {
        // The marketplace's own answer: no try can succeed any more.
        toRemove.push_front(r);
        ++failed;
        continue;
      }
      list.Change(r, [&](Order& o) {
        if (!o.autoRate) {
          o.autoRate.emplace();
          ++failed;
        }
        NoteFailure(*o.autoRate, end, now);
      });
    }
    list.Change(r, [daysLeft](Order& o) { o.daysLeftTenths = daysLeft; });
  }
  for (int r : toRemove) list.DeleteRow(r);
  ShowActivity(shell);
  LogEvent(shell, "timer",
           "name=auto-rate rated=" + std::to_string(rated) + " failed=" + std::to_string(failed) +
               (login.IsLost() ? " stopped=login-lost" : ""));
  // The lost-login warning is the one balloon to see then; the timers stay stopped.
  if (login.IsLost()) return;
  ShowRunSummary(shell, rated, failed);
  WarnOfHeldOrdersDue(shell);
  ArmFromNow(shell, shell.main.时钟2, shell.session.autoRateDue, kAutoRateIntervalMs);
}

void On时钟1Timer(Shell& shell) {
  LogEvent(shell, "timer", "name=keep-alive");
  if (SendGet(shell, HttpsAddress(shell.endpoints.trade, kSoldItemsPath))) {
    if (!NoteKeepAliveReply(shell)) return;  // the login watch has stopped the timers
  }
  ArmFromNow(shell, shell.main.时钟1, shell.session.keepAliveDue, kKeepAliveIntervalMs);
}

}  // namespace rovanta
