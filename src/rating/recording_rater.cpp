#include "rating/recording_rater.h"

#include "config/account_dir.h"
#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "platform/http_requester.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

struct Found {
  std::string buyerName;
  std::string list;  // UTF-8 name of the list
};

bool FindIn(const OrderList& list, std::string_view listName, const std::string& orderNumber, Found& found) {
  if (!list.ContainsOrder(orderNumber)) return false;
  for (int r = 0; r < list.RowCount(); ++r) {
    if (list.Text(r, 0) != orderNumber) continue;
    found.buyerName = list.Text(r, 1);
    found.list = std::string(listName);
    return true;
  }
  return false;
}

// An order may sit in both lists (the buyer rated after it was first listed); the list whose
// kind of rating this is comes first.
Found FindOrder(const Shell& shell, const std::string& orderNumber, const std::string& score) {
  Found found;
  const bool bad = score == kBadScore;
  const OrderList& first = bad ? shell.main.超级列表框2 : shell.main.超级列表框1;
  const OrderList& second = bad ? shell.main.超级列表框1 : shell.main.超级列表框2;
  if (!FindIn(first, bad ? "超级列表框2" : "超级列表框1", orderNumber, found)) {
    FindIn(second, bad ? "超级列表框1" : "超级列表框2", orderNumber, found);
  }
  return found;
}

std::string_view SourceName(RatingSource source) {
  switch (source) {
    case RatingSource::kDoubleClick: return "double-click";
    case RatingSource::kBatch: return "batch";
    case RatingSource::kAuto: return "auto";
  }
  return "unknown";
}

// The order, where it came from and how it ended; never the review text.
void LogRating(const Shell& shell, RatingSource source, const std::string& orderNumber, const std::string& score,
               int32_t result, RatingFailure why, const std::string& requesterDetail) {
  std::string fields = "order=" + orderNumber;
  fields.append(" source=").append(SourceName(source));
  fields.append(" score=").append(score);
  fields.append(result == 1 ? " result=succeeded" : " result=failed");
  if (result != 1) fields.append(" step=").append(RatingFailureName(why));
  if (!requesterDetail.empty()) fields.append(" requester=").append(requesterDetail);
  LogEvent(shell, "rating", fields);
}

}  // namespace

ExplainingRater ShellExplainingRater(Shell& shell) {
  return [&shell](const std::string& orderNumber, const std::string& reviewText, const std::string& score,
                  RatingFailure& why) { return SubmitRating(shell, orderNumber, reviewText, score, &why); };
}

ExplainingRater Explaining(Rater rate) {
  return [rate = std::move(rate)](const std::string& orderNumber, const std::string& reviewText,
                                  const std::string& score, RatingFailure&) {
    return rate(orderNumber, reviewText, score);
  };
}

std::string RatingFailureReason(RatingFailure step, std::string_view requesterDetail) {
  std::string_view words = txt::kFailUnknown;
  switch (step) {
    case RatingFailure::kNone: break;
    case RatingFailure::kNoRequester: words = txt::kFailNoRequester; break;
    case RatingFailure::kNotOrderNumber: words = txt::kFailNotOrderNumber; break;
    case RatingFailure::kFormEmpty: words = txt::kFailFormEmpty; break;
    case RatingFailure::kNoForm: words = txt::kFailNoForm; break;
    case RatingFailure::kFormLacksFields: words = txt::kFailFormLacksFields; break;
    case RatingFailure::kFormTradeId: words = txt::kFailFormTradeId; break;
    case RatingFailure::kReplyEmpty: words = txt::kFailReplyEmpty; break;
    case RatingFailure::kReplyNotSuccess: words = txt::kFailReplyNotSuccess; break;
    case RatingFailure::kLoginLost: words = txt::kFailLoginLost; break;
  }
  std::string reason = Local(words);
  if (!requesterDetail.empty()) reason.append("\xA3\xBA").append(requesterDetail);  // full-width colon
  return reason;
}

std::string RequesterFailureDetail(const HttpRequester* requester) {
  if (!requester || requester->LastFailure() == HttpFailure::kNone) return {};
  // ASCII words of the requester's own ("time-out: ..."), the same in every code page.
  std::string detail(HttpFailureName(requester->LastFailure()));
  if (!requester->LastFailureDetail().empty()) detail.append(": ").append(requester->LastFailureDetail());
  return detail;
}

Rater RecordingRater(Shell& shell, RatingHistory& history, RatingSource source, RecordingOptions options) {
  ExplainingRater inner = options.inner ? std::move(options.inner) : ShellExplainingRater(shell);
  std::function<std::string()> accountDir = std::move(options.accountDir);
  return [&shell, &history, source, inner = std::move(inner), accountDir = std::move(accountDir)](
             const std::string& orderNumber, const std::string& reviewText, const std::string& score) {
    const Clock& clock = ClockOf(shell);
    const Found found = FindOrder(shell, orderNumber, score);

    RatingRecord record;
    record.time = TimeText(clock.Now());
    record.account = shell.globals.SellerNick;
    record.orderNumber = orderNumber;
    record.buyerName = found.buyerName;
    record.list = Local(found.list);
    record.score = score;
    record.reviewText = reviewText;
    record.source = source;
    history.Use(accountDir ? accountDir() : AccountDataDir(shell), shell.globals.SellerNick);
    const int64_t id = history.Begin(record);

    RatingFailure why = RatingFailure::kNone;
    const int32_t result = inner(orderNumber, reviewText, score, why);

    std::string requesterDetail;
    if (result == 1) {
      history.Finish(id, RatingResult::kSucceeded, {});
    } else {
      // Only an empty reply has a reason of the requester's own behind it.
      const bool empty = why == RatingFailure::kFormEmpty || why == RatingFailure::kReplyEmpty;
      if (empty) requesterDetail = RequesterFailureDetail(shell.globals.HttpRequester.get());
      history.Finish(id, RatingResult::kFailed, RatingFailureReason(why, requesterDetail));
    }
    LogRating(shell, source, orderNumber, score, result, why, requesterDetail);
    return result;
  };
}

}  // namespace rovanta
