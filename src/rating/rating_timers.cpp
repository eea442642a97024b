#include "rating/rating_timers.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <unordered_map>

#include "account/login_watch.h"
#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "rating/held_orders.h"
#include "rating/submit_rating.h"
#include "shell/activity.h"
#include "shell/chrome.h"
#include "shell/held_buyers.h"
#include "shell/requests.h"
#include "text/ascii.h"
#include "text/deal_time.h"
#include "text/system_texts.h"

namespace rovanta {

double LeadingDecimal(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  bool any = false;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && IsAsciiDigit(text[i]); ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      any = true;
    }
  }
  if (!any) return 0;
  return negative ? -value : value;
}

namespace {

// Failed auto-ratings of orders that are no longer listed are forgotten, so the record stays as
// small as the list.
void ForgetUnlisted(std::unordered_map<std::string, AutoRateRetry>& failures, const OrderList& list) {
  for (auto it = failures.begin(); it != failures.end();) {
    it = list.ContainsOrder(it->first) ? std::next(it) : failures.erase(it);
  }
}

bool WaitIsOver(const AutoRateRetry& retry, const DateTime& now) {
  return DaysBetween(now, retry.lastTry) * 24 * 60 >= retry.waitMinutes;
}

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
  auto& failures = shell.session.autoRateFailures;
  ForgetUnlisted(failures, list);
  const int n = list.RowCount();
  std::deque<int> toRemove;  // highest row first
  int rated = 0;
  int failed = 0;
  for (int r = 0; r < n; ++r) {
    const std::string& dealTime = list.Text(r, 2);
    if (dealTime.empty()) continue;
    const std::string orderNumber = list.Text(r, 0);
    const DateTime when = ReadDateTime(dealTime);
    const DateTime now = clock.Now();
    const double d = LeadingDecimal(FormatDaysLeft(when, clock));
    const auto known = failures.find(orderNumber);
    const bool waiting = known != failures.end() && !WaitIsOver(known->second, now);
    if (d - shell.globals.AutoRateDays < -0.0000001 && !waiting && !IsHeldBuyer(shell.session, list.Text(r, 1))) {
      shell.session.lastRating = RatingEnd{};
      if (rater(orderNumber, shell.globals.GeneralGoodReview, std::string(kGoodScore)) == 1) {
        toRemove.push_front(r);
        failures.erase(orderNumber);
        NoteAutoRating(shell, orderNumber, true);
        ++rated;
        continue;
      }
      // A lost login is no failure of the order: the run ends, and the order waits for the login,
      // its backoff to start again.
      if (login.IsLost()) {
        failures.erase(orderNumber);
        break;
      }
      NoteAutoRating(shell, orderNumber, false);
      const RatingEnd& end = shell.session.lastRating;
      if (end.kind == RatingEnd::Kind::kClosed) {
        // The marketplace's own answer: no try can succeed any more.
        toRemove.push_front(r);
        failures.erase(orderNumber);
        ++failed;
        continue;
      }
      const auto [retry, first] = failures.try_emplace(orderNumber);
      NoteFailure(retry->second, end, now);
      if (first) ++failed;
    }
    list.SetText(r, 3, FormatDaysLeft(when, clock));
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
