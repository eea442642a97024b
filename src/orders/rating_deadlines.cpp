#include "orders/rating_deadlines.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/endpoints.h"
#include "shell/activity.h"
#include "shell/login_check.h"
#include "shell/requests.h"
#include "text/ascii.h"
#include "text/deal_time.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

const PagePattern& DealTimePattern() {
  static const PagePattern pattern(patterns::kDealTime);
  return pattern;
}

std::string GetDetailPage(Shell& shell, const std::string& orderNumber) {
  return FetchPage(shell, TradeDetailUrl(shell.endpoints, orderNumber));
}

std::string DaysLeft(Shell& shell, const std::string& dealTimeText) {
  return FormatDaysLeft(ReadDateTime(dealTimeText), ClockOf(shell));
}

// The status bar knows the reader is at work from here until it returns, however it returns.
class ReaderRunningScope {
 public:
  explicit ReaderRunningScope(StatusBar& status) : status_(status), outer_(status.DeadlineReaderRunning()) {
    status_.SetDeadlineReaderRunning(true);
  }
  ~ReaderRunningScope() { status_.SetDeadlineReaderRunning(outer_); }
  ReaderRunningScope(const ReaderRunningScope&) = delete;
  ReaderRunningScope& operator=(const ReaderRunningScope&) = delete;

 private:
  StatusBar& status_;
  bool outer_;
};

void Interrupt(Shell& shell) {
  DoubtLogin(shell, "detail-reply");
  if (shell.services.eventLoop) shell.services.eventLoop->ProcessPendingEvents();
  if (Browser* browser = shell.services.超文本浏览框1) browser->SetAddress(TradeDetailUrl(shell.endpoints));
  // The reading goes on only when the archived detail page loads, which an error page, a lost
  // reply or an absent seller may never let happen: the refresh stays armed so the lists are
  // read again after an interval instead of never.
  const int retryMs = RefreshIntervalMs(shell);
  shell.main.时钟3.SetInterval(retryMs > 0 ? retryMs : kDefaultRefreshMinutes * 60'000);
}

}  // namespace

std::string TradeDetailUrl(const Endpoints& endpoints, const std::string& orderNumber) {
  std::string url = HttpsAddress(endpoints.trade, "/trade/detail/trade_item_detail.htm");
  if (!orderNumber.empty()) url += "?bizOrderId=" + orderNumber;
  return url;
}

int RefreshIntervalMs(const Shell& shell) {
  const int32_t minutes = shell.session.refreshMinutes;
  if (minutes <= 0) return 0;
  return (minutes < kMaxRefreshMinutes ? minutes : kMaxRefreshMinutes) * 60'000;
}

void ArmFromNow(Shell& shell, Timer& timer, std::optional<DateTime>& due, int intervalMs) {
  const DateTime now = ClockOf(shell).Now();
  due = AddSeconds(now, intervalMs / 1000);
  timer.SetInterval(intervalMs);
}

namespace {

// A reading every minute would otherwise restart the keep-alive's ten minutes for ever.
void Resume(Shell& shell, Timer& timer, std::optional<DateTime>& due, int intervalMs) {
  if (due && *due <= ClockOf(shell).Now()) return timer.SetInterval(kOverdueTimerMs);
  if (!due) due = AddSeconds(ClockOf(shell).Now(), intervalMs / 1000);
  timer.SetInterval(intervalMs);
}

}  // namespace

void StartBackgroundTimers(Shell& shell) {
  Resume(shell, shell.main.时钟1, shell.session.keepAliveDue, kKeepAliveIntervalMs);
  Resume(shell, shell.main.时钟2, shell.session.autoRateDue, kAutoRateIntervalMs);
  shell.main.时钟3.SetInterval(RefreshIntervalMs(shell));
  NoteNextReading(shell, RefreshIntervalMs(shell));
  ShowActivity(shell);
}

void ReadRatingDeadlines(Shell& shell) {
  auto& main = shell.main;
  main.时钟1.SetInterval(0);
  main.时钟2.SetInterval(0);
  main.时钟3.SetInterval(0);
  if (shell.session.login.IsLost()) return;
  main.状态条1.SetText(1, Local(txt::kReadingDeadlines));
  const ReaderRunningScope running(main.状态条1);

  OrderList& list = main.超级列表框1;
  // The count is read once: rows deleted while events run read as empty rows and are skipped.
  const int n = list.RowCount();
  for (int i = 0; i < n; ++i) {
    const std::string orderNumber = list.Text(i, 0);
    if (!list.Text(i, 2).empty() || orderNumber.empty()) continue;
    if (!AllAsciiDigits(orderNumber)) continue;  // never put a foreign text into an address

    // A command run during the pause may have found the login gone.
    if (shell.session.login.IsLost()) return;
    const std::string page = GetDetailPage(shell, orderNumber);
    if (NoteLoginPageReply(shell)) return;
    if (page.empty()) return Interrupt(shell);
    auto match = DealTimePattern().First(page);
    if (!match) return Interrupt(shell);

    const std::string& dealTime = (*match)[1];
    list.SetText(i, 2, dealTime);
    list.SetText(i, 3, DaysLeft(shell, dealTime));
    if (shell.services.eventLoop) shell.services.eventLoop->Pause(kDeadlinePauseMs);
  }

  if (shell.session.login.IsLost()) return;
  SortByDealTime(shell, 2);
  main.状态条1.SetText(1, Local(txt::kReadingDone));
  NoteReadingDone(shell);
  StartBackgroundTimers(shell);
}

void SortByDealTime(OrderList& list, int32_t column) {
  const int n = list.RowCount();
  std::vector<DateTime> keys;
  keys.reserve(n);
  for (int row = 0; row < n; ++row) keys.push_back(ReadDateTime(list.Text(row, column)));
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Comparing the readings is what CompareDealTimes does on the texts, without reading them again.
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
  list.Reorder(order);
}

void SortByDealTime(Shell& shell, int32_t column) { SortByDealTime(shell.main.超级列表框1, column); }

}  // namespace rovanta
