#include "rating/recording_rater.h"

#include <unordered_map>

#include "config/account_dir.h"
#include "history/day_numbers.h"
#include "history/history_texts.h"
#include "platform/http_requester.h"
#include "shell/login_check.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// The name the history stores for the list an order came from; empty for none.
std::string ListName(OrderListId list) {
  switch (list) {
    case OrderListId::k超级列表框1: return Local(txt::kList1Name);
    case OrderListId::k超级列表框2: return Local(txt::kList2Name);
    case OrderListId::kNone: break;
  }
  return {};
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
  if (why != RatingFailure::kNone) fields.append(" step=").append(RatingFailureName(why));
  if (!requesterDetail.empty()) fields.append(" requester=").append(requesterDetail);
  LogEvent(shell, "rating", fields);
}

}  // namespace

ExplainingRater ShellExplainingRater(Shell& shell) {
  return [&shell](const Order& order, const std::string& reviewText, const std::string& score, RatingFailure& why) {
    return SubmitRating(shell, order.number, reviewText, score, &why);
  };
}

ExplainingRater Explaining(Rater rate) {
  return [rate = std::move(rate)](const Order& order, const std::string& reviewText, const std::string& score,
                                  RatingFailure&) { return rate(order, reviewText, score); };
}

std::string RatingFailureReason(RatingFailure step) {
  std::string_view words = txt::kFailUnknown;
  switch (step) {
    case RatingFailure::kNone:
    case RatingFailure::kReadBackRated:
    case RatingFailure::kRatedElsewhere: break;
    case RatingFailure::kNoRequester: words = txt::kFailNoRequester; break;
    case RatingFailure::kNotOrderNumber: words = txt::kFailNotOrderNumber; break;
    case RatingFailure::kFormEmpty: words = txt::kFailFormEmpty; break;
    case RatingFailure::kNoForm: words = txt::kFailNoForm; break;
    case RatingFailure::kFormLacksFields: words = txt::kFailFormLacksFields; break;
    case RatingFailure::kFormTradeId: words = txt::kFailFormTradeId; break;
    case RatingFailure::kReplyEmpty: words = txt::kFailReplyEmpty; break;
    case RatingFailure::kReplyNotSuccess: words = txt::kFailReplyNotSuccess; break;
    case RatingFailure::kLoginLost: words = txt::kFailLoginLost; break;
    case RatingFailure::kWindowClosed: words = txt::kFailWindowClosed; break;
    case RatingFailure::kUnsettled: words = txt::kFailUnsettled; break;
  }
  return Local(words);
}

std::string RequesterFailureDetail(const HttpRequester* requester) {
  if (!requester || requester->LastFailure() == HttpFailure::kNone) return {};
  // ASCII words of the requester's own ("time-out: ..."), the same in every code page.
  std::string detail(HttpFailureName(requester->LastFailure()));
  if (!requester->LastFailureDetail().empty()) detail.append(": ").append(requester->LastFailureDetail());
  return detail;
}

void NoteRatingEnd(Shell& shell, int32_t result, RatingFailure why) {
  RatingEnd& end = shell.session.lastRating;
  end = RatingEnd{};
  if (result == 1) {
    end.kind = RatingEnd::Kind::kRated;
    return;
  }
  end.reason = RatingFailureReason(why);
  switch (why) {
    case RatingFailure::kLoginLost: end.kind = RatingEnd::Kind::kLoginLost; break;
    case RatingFailure::kWindowClosed: end.kind = RatingEnd::Kind::kClosed; break;
    case RatingFailure::kNoRequester:
    case RatingFailure::kFormEmpty:
    case RatingFailure::kReplyEmpty:
    case RatingFailure::kUnsettled:
      end.kind = RatingEnd::Kind::kTransport;
      end.detail = RequesterFailureDetail(shell.globals.HttpRequester.get());
      break;
    default: end.kind = RatingEnd::Kind::kRefused; break;
  }
}

std::optional<FormState> SettleUnknownRatings(Shell& shell, RatingHistory& history, std::string_view orderNumber) {
  HistoryFilter filter;
  filter.result = RatingResult::kUnknown;
  filter.search = std::string(orderNumber);
  std::vector<RatingRecord> rows;
  history.ForEach(filter, [&](const RatingRecord& r) {
    if (orderNumber.empty() || r.orderNumber == orderNumber) rows.push_back(r);
    return rows.size() < kMaxUnknownRowsSettled;
  });
  // One read-back per order; its rows come newest first.
  std::unordered_map<std::string, FormState> seen;
  for (const RatingRecord& r : rows) {
    if (shell.session.login.IsLost()) break;
    const auto [it, first] = seen.try_emplace(r.orderNumber, FormState::kUnreadable);
    if (first) {
      it->second = ReadBackOrder(shell.globals.HttpRequester.get(), shell.endpoints.rating, r.orderNumber);
      NoteLoginPageReply(shell);
      // A marketplace that does not answer one read-back is not asked the next ones now.
      if (it->second == FormState::kUnreadable) break;
    }
    std::string_view reason;
    RatingResult result = RatingResult::kFailed;
    switch (it->second) {
      case FormState::kRated: {
        // Only one post of the order can have been taken: the newest, unless a row already
        // holds the order's success.
        HistoryFilter succeeded;
        succeeded.result = RatingResult::kSucceeded;
        succeeded.search = r.orderNumber;
        bool known = false;
        history.ForEach(succeeded, [&](const RatingRecord& s) {
          known = s.orderNumber == r.orderNumber;
          return !known;
        });
        if (first && !known) result = RatingResult::kSucceeded;
        reason = result == RatingResult::kSucceeded ? txt::kNoteReadBack : txt::kFailNotSent;
        break;
      }
      case FormState::kClosed: reason = txt::kFailWindowClosed; break;
      case FormState::kUnrated: reason = txt::kFailNotSent; break;
      case FormState::kUnreadable: continue;  // tried again later
    }
    // A row the history cannot complete stays 未知; the history window says why.
    static_cast<void>(history.Finish(r.id, result, Local(reason)));
    LogEvent(shell, "rating",
             "order=" + r.orderNumber + " settled=" + (result == RatingResult::kSucceeded ? "succeeded" : "failed"));
  }
  if (orderNumber.empty()) return std::nullopt;
  const auto it = seen.find(std::string(orderNumber));
  if (it == seen.end()) return std::nullopt;
  return it->second;
}

void SettleAfterEachReading(Shell& shell, RatingHistory& history, std::function<std::string()> accountDir) {
  shell.session.afterReading = [&shell, &history, accountDir = std::move(accountDir)] {
    if (shell.globals.SellerNick.empty()) return;
    if (!history.Use(accountDir ? accountDir() : AccountDataDir(shell), shell.globals.SellerNick)) return;
    SettleUnknownRatings(shell, history);
  };
}

void StopSettlingAfterReadings(Shell& shell) { shell.session.afterReading = nullptr; }

void RecordHeldOrdersClosed(Shell& shell, RatingHistory& history, std::function<std::string()> accountDir) {
  shell.session.heldOrderClosed = [&shell, &history, accountDir = std::move(accountDir)](const std::string& number,
                                                                                       const std::string& buyer) {
    if (shell.globals.SellerNick.empty()) return;
    // An unwritable history shows in its window; the list goes on without the row.
    if (!history.Use(accountDir ? accountDir() : AccountDataDir(shell), shell.globals.SellerNick)) return;
    RatingRecord record;
    record.time = TimeText(ClockOf(shell).Now());
    record.account = shell.globals.SellerNick;
    record.orderNumber = number;
    record.buyerName = buyer;
    record.list = ListName(OrderListId::k超级列表框1);
    record.score = std::string(kGoodScore);
    record.source = RatingSource::kAuto;
    static_cast<void>(history.RecordUnrated(record));
    LogEvent(shell, "rating", "order=" + number + " closed-unrated=held");
  };
}

Rater RecordingRater(Shell& shell, RatingHistory& history, RatingSource source, RecordingOptions options) {
  ExplainingRater inner = options.inner ? std::move(options.inner) : ShellExplainingRater(shell);
  std::function<std::string()> accountDir = std::move(options.accountDir);
  return [&shell, &history, source, inner = std::move(inner), accountDir = std::move(accountDir)](
             const Order& order, const std::string& reviewText, const std::string& score) {
    const Clock& clock = ClockOf(shell);
    const std::string& orderNumber = order.number;
    // An unwritable history holds no rating back: the post goes on, the window says why.
    static_cast<void>(history.Use(accountDir ? accountDir() : AccountDataDir(shell), shell.globals.SellerNick));

    // An earlier post of the order whose outcome is not known is settled first: a second post
    // could rate the order twice.
    if (const std::optional<FormState> earlier = SettleUnknownRatings(shell, history, orderNumber)) {
      const RatingFailure why = *earlier == FormState::kRated    ? RatingFailure::kReadBackRated
                                : *earlier == FormState::kClosed ? RatingFailure::kWindowClosed
                                : shell.session.login.IsLost()   ? RatingFailure::kLoginLost
                                                                 : RatingFailure::kUnsettled;
      if (*earlier != FormState::kUnrated || shell.session.login.IsLost()) {
        const int32_t result = *earlier == FormState::kRated ? 1 : 0;
        NoteRatingEnd(shell, result, why);
        LogRating(shell, source, orderNumber, score, result, why, {});
        return result;
      }
    }

    RatingRecord record;
    record.time = TimeText(clock.Now());
    record.account = shell.globals.SellerNick;
    record.orderNumber = orderNumber;
    record.buyerName = order.buyer;
    record.list = ListName(order.list);
    record.score = score;
    record.reviewText = reviewText;
    record.source = source;
    record.rule = RuleOf(source, shell.globals.AutoRateDays);
    record.sentText = reviewText;
    // The pool's place moves on only after the post, so the text chosen now is the one sent.
    const PoolText chosen = GoodTextFor(shell, order);
    const bool cut = score == kGoodScore && chosen.cut && chosen.text == reviewText;
    const int64_t id = history.Begin(record);

    RatingFailure why = RatingFailure::kNone;
    const int32_t result = inner(order, reviewText, score, why);
    NoteRatingEnd(shell, result, why);

    if (result == 1) {
      const std::string_view note = why == RatingFailure::kReadBackRated    ? txt::kNoteReplyLost
                                    : why == RatingFailure::kRatedElsewhere ? txt::kNoteRatedElsewhere
                                    : cut                                   ? txt::kNoteTextCut
                                                                            : std::string_view();
      static_cast<void>(history.Finish(id, RatingResult::kSucceeded, note.empty() ? std::string() : Local(note)));
    } else {
      static_cast<void>(history.Finish(id, why == RatingFailure::kUnsettled ? RatingResult::kUnknown : RatingResult::kFailed,
                                       RatingFailureReason(why)));
    }
    LogRating(shell, source, orderNumber, score, result, why, shell.session.lastRating.detail);
    return result;
  };
}

}  // namespace rovanta
