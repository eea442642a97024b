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

// While the seller's answer to a verification is awaited, the rows that have their deal time
// are kept alive and rated as usual. The reading goes on when the archived detail page loads,
// which an error page, a lost reply or an absent seller may never let happen: the refresh stays
// armed so the lists are read again after an interval instead of never.
void RunOnWhileUndated(Shell& shell) {
  StartBackgroundTimers(shell);
  const int retryMs = RefreshIntervalMs(shell);
  shell.main.时钟3.SetInterval(retryMs > 0 ? retryMs : kDefaultRefreshMinutes * 60'000);
}

void Interrupt(Shell& shell) {
  DoubtLogin(shell, "detail-reply");
  if (shell.services.eventLoop) shell.services.eventLoop->ProcessPendingEvents();
  // A command run meanwhile may have found the login gone; the login watch has the timers then.
  if (shell.session.login.IsLost()) return;
  // A verification already on screen is the seller's to answer: loading the detail page again
  // would reload the page being typed into.
  Browser* browser = shell.services.超文本浏览框1;
  if (browser && !BrowserShowsVerification(shell)) browser->SetAddress(TradeDetailUrl(shell.endpoints));
  RunOnWhileUndated(shell);
}

}  // namespace

bool BrowserShowsVerification(const Shell& shell) {
  const Browser* browser = shell.services.超文本浏览框1;
  return browser && IsAddressOfPage(browser->Address(), HttpsAddress(VerificationPageText(shell.endpoints)));
}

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
  // The rows to read are taken once, by order number: rows deleted while events run are skipped,
  // and a row that moved up because one above it went is still read.
  struct Undated {
    std::string orderNumber;
    int row;  // where it stood at the start
  };
  std::vector<Undated> undated;
  for (int i = 0, n = list.RowCount(); i < n; ++i) {
    const Order& order = list.At(i);
    if (order.dealTime || order.number.empty()) continue;
    if (!AllAsciiDigits(order.number)) continue;  // never put a foreign text into an address
    undated.push_back(Undated{order.number, i});
  }

  bool skipped = false;
  for (const Undated& u : undated) {
    const int row = list.RowOfOrder(u.orderNumber, u.row);
    if (row < 0 || list.At(row).dealTime) continue;

    // A command run during the pause may have found the login gone.
    if (shell.session.login.IsLost()) return;
    const std::string page = GetDetailPage(shell, u.orderNumber);
    if (NoteLoginPageReply(shell)) return;
    auto match = DealTimePattern().First(page);  // none in an empty reply
    if (!match) {
      if (!BrowserShowsVerification(shell)) return Interrupt(shell);
      // The seller is at the verification already: the rows it holds up wait for it, the others
      // are read meanwhile, at the same pace.
      skipped = true;
      if (shell.services.eventLoop) shell.services.eventLoop->Pause(kDeadlinePauseMs);
      continue;
    }

    // No handler runs during the request, so `row` still holds the order.
    const std::string& dealTimeText = (*match)[1];
    const DateTime dealTime = ReadDateTime(dealTimeText);
    const DateTime now = MarketClockOf(shell).Now();
    list.Change(row, [&](Order& order) {
      // An empty text leaves the order to be read again; its days left show all the same.
      if (!dealTimeText.empty()) order.dealTime = DealTime{dealTime, dealTimeText};
      order.daysLeftTenths = DaysLeftTenths(dealTime, now);
    });
    if (shell.services.eventLoop) shell.services.eventLoop->Pause(kDeadlinePauseMs);
  }

  if (shell.session.login.IsLost()) return;
  SortByDealTime(shell);
  if (skipped) {
    main.状态条1.SetText(1, Local(txt::kEnterVerificationCode));
    return RunOnWhileUndated(shell);
  }
  const std::string& notice = shell.accountStorage.notice;
  main.状态条1.SetText(1, notice.empty() ? Local(txt::kReadingDone) : notice);
  NoteReadingDone(shell);
  StartBackgroundTimers(shell);
}

void SortByDealTime(OrderList& list) {
  const int n = list.RowCount();
  std::vector<DateTime> keys;
  keys.reserve(n);
  for (int row = 0; row < n; ++row) {
    const std::optional<DealTime>& dealTime = list.At(row).dealTime;
    keys.push_back(dealTime ? dealTime->when : kEarliestDateTime);  // undated rows first
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
  list.Reorder(order);
}

void SortByDealTime(Shell& shell) { SortByDealTime(shell.main.超级列表框1); }

}  // namespace rovanta
