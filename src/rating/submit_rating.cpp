#include "rating/submit_rating.h"

#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "rating/recording_rater.h"
#include "shell/login_check.h"
#include "text/charset.h"
#include "text/form_url_encode.h"
#include "text/html_unescape.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

constexpr std::string_view kFormPath = "/remarkBuyer.jhtml?tradeID=";

struct Header {
  std::string_view name;
  std::string_view value;
};

// In the order the marketplace's form sends them; Content-Length and Host are filled per post.
constexpr Header kAccept{"Accept", "text/html, application/xhtml+xml, image/jxr, */*"};
constexpr Header kAcceptEncoding{"Accept-Encoding", "gzip, deflate"};
constexpr Header kAcceptLanguage{"Accept-Language", "en-US,en;q=0.8,zh-Hans-CN;q=0.5,zh-Hans;q=0.3"};
constexpr Header kCacheControl{"Cache-Control", "no-cache"};
constexpr Header kConnection{"Connection", "Keep-Alive"};
constexpr Header kContentType{"Content-Type", "application/x-www-form-urlencoded"};
constexpr Header kUserAgent{"User-Agent", kDefaultUserAgent};

const PagePattern& HeaderPattern() {
  static const PagePattern pattern(patterns::kRatingHeader);
  return pattern;
}

const PagePattern& ItemPattern() {
  static const PagePattern pattern(patterns::kRatingItem);
  return pattern;
}

std::string FormAddress(std::string_view host, std::string_view tradeId) {
  return HttpsAddress(host, std::string(kFormPath).append(tradeId));
}

// The form page as local text: no conversion, cut at the first zero byte.
std::string FetchForm(HttpRequester& requester, std::string_view host, std::string_view orderNumber) {
  requester.Open("get", FormAddress(host, orderNumber), false);
  requester.Send();
  std::string page = requester.ResponseBody();
  if (const size_t zero = page.find('\0'); zero != std::string::npos) page.resize(zero);
  return page;
}

}  // namespace

std::string_view RatingFailureName(RatingFailure failure) {
  switch (failure) {
    case RatingFailure::kNone: return "none";
    case RatingFailure::kNoRequester: return "no-requester";
    case RatingFailure::kNotOrderNumber: return "not-order-number";
    case RatingFailure::kFormEmpty: return "form-empty";
    case RatingFailure::kNoForm: return "no-form";
    case RatingFailure::kFormLacksFields: return "form-lacks-fields";
    case RatingFailure::kFormTradeId: return "form-trade-id";
    case RatingFailure::kReplyEmpty: return "reply-empty";
    case RatingFailure::kReplyNotSuccess: return "reply-not-success";
    case RatingFailure::kLoginLost: return "login-lost";
    case RatingFailure::kWindowClosed: return "window-closed";
    case RatingFailure::kUnsettled: return "unsettled";
    case RatingFailure::kReadBackRated: return "read-back-rated";
    case RatingFailure::kRatedElsewhere: return "rated-elsewhere";
  }
  return "unknown";
}

std::string EscapeReviewText(std::string_view reviewText) {
  std::string out;
  out.reserve(reviewText.size());
  for (char c : reviewText) {
    switch (c) {
      case '&': out += "%26"; break;
      case '+': out += "%2B"; break;
      case '%': out += "%25"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::optional<RatingPost> BuildRatingPost(std::string_view page, std::string_view score, std::string_view reviewText) {
  const std::optional<PatternMatch> head = HeaderPattern().First(page);
  if (!head || head->captures.size() < patterns::rating_header::kCaptures + 1) return std::nullopt;
  const PatternMatch& h = *head;

  std::string body;
  body.reserve(page.size() / 4);
  // Every captured value is the page's HTML text: its references are decoded first, and what is
  // sent as captured has only "&", "+" and "%" escaped, so that no value splits the body.
  for (const patterns::FieldCapture& f : patterns::rating_header::kFields) {
    if (!body.empty()) body.append("&");
    body.append(f.field).append("=").append(EscapeReviewText(HtmlUnescape(h[f.capture])));
  }
  body.append("&good-all=on&");

  const std::string review = EscapeReviewText(reviewText);
  const std::vector<PatternMatch> items = ItemPattern().All(page);
  for (size_t i = 0; i < items.size(); ++i) {
    const PatternMatch& m = items[i];
    if (m.captures.size() < patterns::rating_item::kCaptures + 1) continue;
    const std::string k = EscapeReviewText(HtmlUnescape(m[patterns::rating_item::kBizOrderId]));
    body.append("bizOrderIds=").append(k).append("&");
    for (const patterns::FieldCapture& f : patterns::rating_item::kFields) {
      const std::string value = HtmlUnescape(m[f.capture]);
      body.append(f.field).append(k).append("=").append(f.encoded ? FormUrlEncode(value) : EscapeReviewText(value));
      body.append("&");
    }
    body.append("rates").append(k).append("=").append(score).append("&");
    body.append("rateContents").append(k).append("=").append(review);
    if (i + 1 < items.size()) body.append("&");
  }
  return RatingPost{HtmlUnescape(h[patterns::rating_header::kParentTradeId]), std::move(body)};
}

FormState ReadFormState(std::string_view formPage) {
  if (HeaderPattern().First(formPage)) return FormState::kUnrated;
  if (formPage.find(Local(txt::kFormWindowClosed)) != std::string_view::npos) return FormState::kClosed;
  if (formPage.find(Local(txt::kFormAlreadyRated)) != std::string_view::npos) return FormState::kRated;
  return FormState::kUnreadable;
}

FormState ReadBackOrder(HttpRequester* requester, std::string_view ratingHost, std::string_view orderNumber) {
  if (!requester || !IsOrderNumber(orderNumber)) return FormState::kUnreadable;
  return ReadFormState(FetchForm(*requester, ratingHost, orderNumber));
}

int32_t RatingReplySucceeded(std::string_view replyBody) {
  return Utf8ToLocal(replyBody).find(Local(txt::kRatingSuccess)) != std::string::npos ? 1 : 0;
}

int32_t SubmitRating(HttpRequester* requester, std::string_view ratingHost, std::string_view orderNumber,
                     std::string_view reviewText, std::string_view score, RatingFailure* why) {
  const auto fail = [why](RatingFailure step) {
    if (why) *why = step;
    return 0;
  };
  if (!requester) return fail(RatingFailure::kNoRequester);
  if (!IsOrderNumber(orderNumber)) return fail(RatingFailure::kNotOrderNumber);

  const std::string page = FetchForm(*requester, ratingHost, orderNumber);
  if (page.empty()) return fail(RatingFailure::kFormEmpty);

  std::optional<RatingPost> post = BuildRatingPost(page, score, reviewText);
  if (!post) {
    switch (ReadFormState(page)) {
      case FormState::kRated:
        if (why) *why = RatingFailure::kRatedElsewhere;
        return 1;
      case FormState::kClosed: return fail(RatingFailure::kWindowClosed);
      default: break;
    }
    return fail(page.find("_tb_token_") == std::string::npos ? RatingFailure::kNoForm
                                                             : RatingFailure::kFormLacksFields);
  }
  // The form names the address of the post: anything but an order number there is not followed.
  if (!IsOrderNumber(post->parentTradeId)) return fail(RatingFailure::kFormTradeId);

  requester->Open("POST", FormAddress(ratingHost, post->parentTradeId), false);
  requester->UseFreshConnection();
  for (const Header& h : {kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl, kConnection}) {
    requester->SetRequestHeader(h.name, h.value);
  }
  // The body leaves HttpRequester as UTF-8, so its length on the wire is that of the UTF-8 form.
  requester->SetRequestHeader("Content-Length", std::to_string(LocalToUtf8(post->body).size()));
  requester->SetRequestHeader(kContentType.name, kContentType.value);
  requester->SetRequestHeader("Host", ratingHost);
  requester->SetRequestHeader(kUserAgent.name, kUserAgent.value);
  requester->Send(post->body);
  const bool unanswered = requester->ResponseBody().empty();
  if (RatingReplySucceeded(requester->ResponseBody()) == 1) return 1;

  // The marketplace may have taken the rating all the same: its form tells, and a second post
  // never goes out.
  switch (ReadBackOrder(requester, ratingHost, orderNumber)) {
    case FormState::kRated:
      if (why) *why = RatingFailure::kReadBackRated;
      return 1;
    case FormState::kClosed: return fail(RatingFailure::kWindowClosed);
    case FormState::kUnrated: break;
    case FormState::kUnreadable:
      if (unanswered) return fail(RatingFailure::kUnsettled);
      break;
  }
  return fail(unanswered ? RatingFailure::kReplyEmpty : RatingFailure::kReplyNotSuccess);
}

int32_t SubmitRating(Shell& shell, std::string_view orderNumber, std::string_view reviewText, std::string_view score,
                     RatingFailure* why) {
  if (shell.session.login.IsLost()) {
    if (why) *why = RatingFailure::kLoginLost;
    NoteRatingEnd(shell, 0, RatingFailure::kLoginLost);
    return 0;  // nothing is posted without a login
  }
  RatingFailure step = RatingFailure::kNone;
  const int32_t result =
      SubmitRating(shell.globals.HttpRequester.get(), shell.endpoints.rating, orderNumber, reviewText, score, &step);
  if (result != 1) {
    const bool onLoginPage = NoteLoginPageReply(shell);
    // A reply that cannot be read says nothing about the login by itself: the login watch asks.
    const bool unreadable = step == RatingFailure::kFormEmpty || step == RatingFailure::kNoForm ||
                            step == RatingFailure::kReplyEmpty || step == RatingFailure::kUnsettled;
    if (!onLoginPage && unreadable) DoubtLogin(shell, "rating-reply");
    // A page in place of the form or of the success page was the login's end: nothing was taken.
    // A request that got no answer says so, and an unanswered post may have been taken.
    const bool answered = step == RatingFailure::kNoForm || step == RatingFailure::kFormLacksFields ||
                          step == RatingFailure::kReplyNotSuccess;
    if (shell.session.login.IsLost() && answered) step = RatingFailure::kLoginLost;
  }
  if (why) *why = step;
  NoteRatingEnd(shell, result, step);
  return result;
}

}  // namespace rovanta
