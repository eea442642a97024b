#include "rating/rating_commands.h"

#include <functional>
#include <optional>

#include "config/account_dir.h"
#include "config/config_window.h"
#include "history/history_texts.h"
#include "platform/endpoints.h"
#include "rating/submit_rating.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

void OpenSecondaryWindow(Shell& shell, std::string url) {
  shell.globals.PendingDetailUrl = std::move(url);
  if (shell.services.windows) shell.services.windows->OpenSecondaryWindowModal();
}

// "正在评价 k/n" in part 1 and the same count in the progress bar beside it.
void ShowBatchProgress(StatusBar& status, int k, int n) {
  status.SetText(1, Local(txt::kBatchRatingPrefix) + std::to_string(k) + "/" + std::to_string(n));
  status.SetProgress(k, n);
}

// Posts one rating of an order and gives 1 or 0; the command chooses its text and score.
using PostRating = std::function<int32_t(const Order&)>;

// Rates the selected rows from the last to the first, removing the rated ones; gives the
// number of ratings that failed and, through `succeeded`, of those that went through. The
// status bar counts the orders meanwhile; the caller writes the closing text.
int RateSelectedRows(OrderList& list, StatusBar& status, const PostRating& post, const LoginState& login,
                     int& succeeded) {
  const std::vector<int> rows = list.SelectedRows();
  const int n = static_cast<int>(rows.size());
  int failed = 0;
  succeeded = 0;
  int k = 0;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (login.IsLost()) break;  // the rows not tried stay listed
    ShowBatchProgress(status, ++k, n);
    const Order order = list.At(*it);
    if (post(order) == 1) {
      // Rows below were handled already, rows above have not moved.
      list.DeleteRow(*it);
      ++succeeded;
    } else {
      ++failed;
    }
  }
  status.ClearProgress();
  return failed;
}

// A double-click names its list and rates the order of the current row.
Order NameListAndTakeOrder(Shell& shell, const OrderList& list, int row, std::string_view listNameUtf8) {
  shell.globals.ActiveListName = Local(listNameUtf8);
  return list.At(row);
}

// A rating asked for by the seller failed: part 1 says why, unless the login was found gone, whose
// own message stays.
void ShowRatingFailed(Shell& shell) {
  if (shell.session.login.IsLost()) return;
  const std::string& reason = shell.session.lastRating.reason;
  shell.main.状态条1.SetText(1, Local(txt::kRatingFailedBecause) + (reason.empty() ? Local(txt::kFailUnknown) : reason));
  // The requester's own words (curl's English) stay out of the message, behind it.
  if (!shell.session.lastRating.detail.empty()) shell.main.状态条1.SetToolTip(1, shell.session.lastRating.detail);
}

std::string FailedMessage(int failed) {
  return Local(txt::kBatchFailedPrefix) + std::to_string(failed) + Local(txt::kBatchFailedSuffix);
}

}  // namespace

Rater ShellRater(Shell& shell) {
  return [&shell](const Order& order, const std::string& reviewText, const std::string& score) {
    return SubmitRating(shell, order.number, reviewText, score);
  };
}

Rater RaterOrShell(Shell& shell, const Rater& rate) { return rate ? rate : ShellRater(shell); }

RatingRules RatingRulesOf(const Shell& shell) {
  RatingRules rules;
  rules.thresholdDays = shell.globals.AutoRateDays;
  rules.heldBuyers = shell.session.rules.heldBuyers;
  rules.pool = shell.session.rules.goodPool;
  rules.goodText = shell.globals.GeneralGoodReview;
  return rules;
}

PoolText GoodTextFor(const Shell& shell, const Order& order) {
  return PoolTextFor(RatingRulesOf(shell), static_cast<int64_t>(shell.session.rules.goodPoolPlace), order.buyer,
                     order.number);
}

int32_t RateGood(Shell& shell, const Rater& rate, const Order& order) {
  const int32_t result = rate(order, GoodTextFor(shell, order).text, std::string(kGoodScore));
  RatingRuleState& rules = shell.session.rules;
  if (result != 1 || rules.goodPool.empty()) return result;
  // Kept counted round the pool, so that the stored number stays small however long the tool runs.
  rules.goodPoolPlace = (rules.goodPoolPlace % rules.goodPool.size() + 1) % rules.goodPool.size();
  const Outcome stored = AccountFilesOf(shell).WriteGoodReviewPlace(rules.goodPoolPlace);
  // This run goes on from the place it holds; only a restart would go back to the stored one,
  // which the seller is told when the next reading ends, as of the account files' other problems.
  if (!stored) {
    LogEvent(shell, "rating",
             "good-review-place=" + std::to_string(rules.goodPoolPlace) + " stored=no error=" +
                 std::to_string(stored.Error()));
    shell.accountStorage.notice = NotSavedLine(AccountFilesOf(shell).SettingsPath(), stored.Error());
  }
  return result;
}

std::string BadReviewFor(const Shell& shell, std::string_view orderNumber) {
  if (IsOrderNumber(orderNumber)) {
    std::string preset = AccountFilesOf(shell).ReadPreset(orderNumber);
    if (!preset.empty()) return preset;
  }
  return shell.globals.GeneralBadReview;
}

std::string BuyerRatingPageUrl(const Shell& shell, std::string_view orderNumber) {
  return HttpsAddress(shell.endpoints.rating, "/RateDetailSeller.htm?parentTradeId=").append(orderNumber);
}

std::string RatingOverviewUrl(const Shell& shell) { return HttpsAddress(shell.endpoints.rating, "/myRate.htm"); }

namespace {

struct RatedRow {
  int row;
  std::string orderNumber;
};

// What both double-clicks do first: the current row's order rated through `post`. Gives the row
// and its order when the rating went through; otherwise says why and gives nothing. The caller
// holds the session busy for the whole command.
std::optional<RatedRow> RateCurrentRow(Shell& shell, OrderList& list, std::string_view listName,
                                       const PostRating& post) {
  const int row = list.CurrentRow();
  if (row < 0 || shell.session.login.IsLost()) return std::nullopt;
  Order order = NameListAndTakeOrder(shell, list, row, listName);
  shell.session.lastRating = RatingEnd{};
  if (post(order) != 1) {
    ShowRatingFailed(shell);
    return std::nullopt;
  }
  return RatedRow{row, std::move(order.number)};
}

}  // namespace

void On超级列表框1DoubleClicked(Shell& shell, const Rater& rate) {
  OrderList& list = shell.main.超级列表框1;
  const BusyScope busy(shell.session);
  const Rater rater = RaterOrShell(shell, rate);
  const auto rated = RateCurrentRow(shell, list, txt::kList1Name,
                                    [&](const Order& order) { return RateGood(shell, rater, order); });
  if (!rated) return;
  list.DeleteRow(rated->row);
  shell.main.状态条1.SetText(1, Local(txt::kRated));
}
void On超级列表框2DoubleClicked(Shell& shell, const Rater& rate) {
  OrderList& list = shell.main.超级列表框2;
  const BusyScope busy(shell.session);
  const Rater rater = RaterOrShell(shell, rate);
  const auto rated = RateCurrentRow(shell, list, txt::kList2Name, [&](const Order& order) {
    return rater(order, BadReviewFor(shell, order.number), std::string(kBadScore));
  });
  if (!rated) return;
  const std::string& orderNumber = rated->orderNumber;
  // SubmitRating gives 1 only for a digits order number, so the address holds nothing else.
  OpenSecondaryWindow(shell, BuyerRatingPageUrl(shell, orderNumber));
  // Events ran while the window was open; delete the rated order's row, never another's.
  const int now = list.RowOfOrder(orderNumber, rated->row);
  if (now >= 0) list.DeleteRow(now);
  // A login lost meanwhile keeps its message on the status bar.
  if (!shell.session.login.IsLost()) shell.main.状态条1.SetText(1, Local(txt::kBadRatedSeeBuyer));
}

void On评价选中订单Chosen(Shell& shell, const Rater& rate) {
  const Rater rater = RaterOrShell(shell, rate);
  const std::string active = shell.globals.ActiveListName;
  const LoginState& login = shell.session.login;
  const BusyScope busy(shell.session);
  int succeeded = 0;
  if (login.IsLost()) {
    // Nothing is rated without a login; the status keeps saying so.
  } else if (active == Local(txt::kList1Name)) {
    const int failed = RateSelectedRows(
        shell.main.超级列表框1, shell.main.状态条1, [&](const Order& order) { return RateGood(shell, rater, order); },
        login, succeeded);
    if (!login.IsLost()) shell.main.状态条1.SetText(1, failed == 0 ? Local(txt::kBatchGoodDone) : FailedMessage(failed));
  } else if (active == Local(txt::kList2Name)) {
    const int failed = RateSelectedRows(
        shell.main.超级列表框2, shell.main.状态条1,
        [&](const Order& order) { return rater(order, BadReviewFor(shell, order.number), std::string(kBadScore)); },
        login, succeeded);
    if (!login.IsLost()) {
      shell.main.状态条1.SetText(1, failed == 0 ? Local(txt::kBatchBadDone) : FailedMessage(failed));
      // Nothing to look at when every rating failed; an empty selection still shows the overview.
      if (failed == 0 || succeeded > 0) OpenSecondaryWindow(shell, RatingOverviewUrl(shell));
    }
  }
  shell.globals.ActiveListName.clear();
}

}  // namespace rovanta
