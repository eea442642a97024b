#include "rating/rating_timers.h"

#include <deque>

#include "platform/http_requester.h"
#include "rating/submit_rating.h"
#include "text/deal_time.h"

namespace rovanta {

double LeadingDecimal(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      any = true;
    }
  }
  if (!any) return 0;
  return negative ? -value : value;
}

void On时钟2Timer(Shell& shell, const Rater& rate) {
  shell.main.时钟2.SetInterval(0);
  const Rater rater = rate ? rate : ShellRater(shell);
  const SystemClock systemClock;
  const Clock& clock = shell.services.clock ? *shell.services.clock : systemClock;

  OrderList& list = shell.main.超级列表框1;
  const int n = list.RowCount();
  std::deque<int> toRemove;  // highest row first
  for (int r = 0; r < n; ++r) {
    const std::string& dealTime = list.Text(r, 2);
    if (dealTime.empty()) continue;
    const DateTime when = ReadDateTime(dealTime);
    const double d = LeadingDecimal(FormatDaysLeft(when, clock));
    if (d - shell.globals.AutoRateDays < -0.0000001) {
      rater(list.Text(r, 0), shell.globals.GeneralGoodReview, std::string(kGoodScore));
      toRemove.push_front(r);
    } else {
      list.SetText(r, 3, FormatDaysLeft(when, clock));
    }
  }
  for (int r : toRemove) list.DeleteRow(r);
  shell.main.时钟2.SetInterval(kAutoRateIntervalMs);
}

void On时钟1Timer(Shell& shell) {
  if (HttpRequester* http = shell.globals.HttpRequester.get()) {
    http->Open("get", "https://" + shell.endpoints.trade + "/trade/itemlist/list_sold_items.htm", false);
    http->Send();
  }
  shell.main.时钟1.SetInterval(kKeepAliveIntervalMs);
}

}  // namespace rovanta
