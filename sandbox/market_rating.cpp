// The rating form and post, the buyer's rating page of an order and the seller's overview.
#include <algorithm>
#include <map>

#include "codec.h"
#include "market.h"
#include "page_layout.h"

namespace sandbox {
namespace {

// An input of the rating form; nothing when the "missing" fault names this field.
std::string Hidden(const std::string& name, const std::string& value, const std::string& missing, const std::string& base) {
  // The fault names the field without its item id, so "auctionId" drops that input for each item
  // of the order. An empty missing means no fault, and the form comes out complete.
  if (!missing.empty() && missing == base) return {};
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + HtmlEscape(value) + "\">\n";
}

// A received text equals the expected one in UTF-8 (the tool's wire form) or in GBK (a form
// sent by the browser from the GBK page).
bool SameText(const std::string& got, const std::string& utf8) { return got == utf8 || got == Utf8ToGbk(utf8); }

// Both texts go into the page as HTML, so a caller must escape whatever came from a request. The
// success message depends on this, as it contains a link.
std::string ResultPage(std::string_view title, std::string_view message) {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + std::string(title) +
         "</title>\n</head>\n<body>\n<div class=\"msg\">" + std::string(message) + "</div>\n</body>\n</html>\n";
}

using Form = std::multimap<std::string, std::string>;

// Keeps a missing field apart from an empty one: false means the name is absent and out is left as
// it was, while a field sent empty gives true.
bool FieldOf(const Form& f, const std::string& name, std::string& out) {
  auto it = f.find(name);
  if (it == f.end()) return false;
  out = it->second;
  return true;
}

// A field the form must send back with the value the rating form page gave it.
struct Expect {
  std::string name, value;
  bool text;  // compared as UTF-8 or GBK text
};

// Why the post fails at the first field that is missing or differs; empty when all fit.
std::string Mismatch(const Form& f, const std::vector<Expect>& fields) {
  // The list order decides which problem is reported when several fields are wrong.
  for (const auto& e : fields) {
    std::string v;
    if (!FieldOf(f, e.name, v)) return "缺少字段 " + e.name;
    if (e.text ? !SameText(v, e.value) : v != e.value) return "字段 " + e.name + " 不正确";
  }
  return {};
}

// Checks one item's returned fields and reads its score and text; gives why the post fails,
// empty when the item fits.
std::string ReadItemRating(const Form& f, const SeedItem& item, std::string& score, std::string& content) {
  // Field names end in the item's id, so an item with id 123 is read from auctionId123, rates123
  // and so on. That keeps the items of one order apart in a single form.
  const std::string& k = item.id;
  // These must match the hidden inputs RatingForm writes for an item; a field changed there has to
  // change here too, or honest posts will be refused.
  std::vector<Expect> fields = {
      {"auctionId" + k, item.auctionId, false}, {"auctionPictUrl" + k, item.pictUrl, false},
      {"auctionSku" + k, item.sku, true},       {"prompt" + k, item.prompt, true},
      {"leafCatId" + k, item.leafCatId, false}, {"rootCatId" + k, item.rootCatId, false},
      {"auctionTitle" + k, item.title, true},   {"isTaoModouOrder" + k, "false", false},
  };
  if (std::string why = Mismatch(f, fields); !why.empty()) return why;
  std::string ignored;
  // Only the field's presence counts, since its value is not compared with anything.
  if (!FieldOf(f, "hiddenGoodNormalBad" + k, ignored)) return "缺少字段 hiddenGoodNormalBad" + k;
  // The radio buttons send 1 for good, 0 for neutral and -1 for bad. A missing score and an
  // unknown one get the same message.
  if (!FieldOf(f, "rates" + k, score) || (score != "1" && score != "0" && score != "-1")) return "评价等级不正确";
  // An empty comment is accepted; only leaving the field out fails.
  if (!FieldOf(f, "rateContents" + k, content)) return "缺少评价内容";
  return {};
}

}  // namespace

// Writes the form whose hidden fields RatingPost later compares one by one. The order is looked up
// by its own number here, while the form's action carries the parent trade id, so the two requests
// use tradeID for different numbers.
void Market::RatingForm(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) {
    ++formsWithoutLogin_;
    return LoginRedirect(res);
  }
  Order* o = FindOrder(FormValue(c.req.query, "tradeID"));
  // A missing order must be tested first, as the other two conditions read through the pointer. In
  // the message expiry comes before rating, so an order that is both is reported as expired.
  if (!o || o->sellerRated || o->expired) {
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
                       "<title>评价</title>\n</head>\n<body>\n<p>" +
                       std::string(!o ? "订单不存在。" : o->expired ? "该订单已超过评价期限。" : "该订单已评价。") + "</p>\n</body>\n</html>\n";
    return Html(res, Utf8ToGbk(page), "gbk");
  }
  const SeedOrder& s = o->seed;
  const std::string& miss = c.missingField;
  // RatingPost compares the returned token with the one of the session that posts, so a form
  // fetched under another login is refused.
  std::string token = sessions_[c.sid].token;
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
      "<title>评价买家</title>\n</head>\n<body>\n"
      "<h2>给买家 " + HtmlEscape(s.buyer) + " 的评价</h2>\n"
      "<form id=\"J_RateForm\" name=\"rateForm\" method=\"post\" action=\"/remarkBuyer.jhtml?tradeID=" + s.parentTradeId + "\">\n";
  // The token input is written by hand with single quotes instead of through Hidden, so it needs
  // its own test for the missing-field fault.
  if (miss != "_tb_token_") page += "<input name='_tb_token_' type='hidden' value='" + token + "'>\n";
  // The same names and values stand in the head list of RatingPost, and both places have to change
  // together.
  page += Hidden("parentTradeId", s.parentTradeId, miss, "parentTradeId") + Hidden("raterType", "1", miss, "raterType") +
          Hidden("raterUid", seed_.userId, miss, "raterUid") + Hidden("ratedUid", s.buyerId, miss, "ratedUid") +
          Hidden("bizType", "200", miss, "bizType") + Hidden("needRateNum", std::to_string(s.items.size()), miss, "needRateNum") +
          Hidden("buyerNick", s.buyer, miss, "buyerNick") + Hidden("sellerNick", seed_.nick, miss, "sellerNick") +
          Hidden("event_submit_do_create_rate", "true", miss, "event_submit_do_create_rate") +
          Hidden("action", "rate/RateAction", miss, "action") +
          "<p><label><input type=\"checkbox\" name=\"good-all\" checked> 全部好评</label></p>\n";
  for (const auto& it : s.items) {
    const std::string& k = it.id;
    // bizOrderIds has no id suffix and repeats once per item; RatingPost collects the repeated
    // values to see which items came back.
    page += "<div class=\"rate-item\">\n" + Hidden("bizOrderIds", k, miss, "bizOrderIds") +
            Hidden("auctionId" + k, it.auctionId, miss, "auctionId") + Hidden("auctionPictUrl" + k, it.pictUrl, miss, "auctionPictUrl") +
            "<img src=\"" + HtmlEscape(it.pictUrl) + "\" alt=\"\">\n"
            "<p class=\"title\">" + HtmlEscape(it.title) + "</p>\n<p class=\"sku\">" + HtmlEscape(it.sku) + "</p>\n" +
            Hidden("auctionSku" + k, it.sku, miss, "auctionSku") + Hidden("prompt" + k, it.prompt, miss, "prompt") +
            Hidden("leafCatId" + k, it.leafCatId, miss, "leafCatId") + Hidden("rootCatId" + k, it.rootCatId, miss, "rootCatId") +
            Hidden("auctionTitle" + k, it.title, miss, "auctionTitle") +
            Hidden("hiddenGoodNormalBad" + k, "", miss, "hiddenGoodNormalBad") +
            Hidden("isTaoModouOrder" + k, "false", miss, "isTaoModouOrder");
    // Leaving out "rates" removes all three radio buttons, so the post arrives without a score.
    // Otherwise the good rating is preselected.
    if (miss != "rates")
      page += "<label><input type=\"radio\" name=\"rates" + k + "\" value=\"1\" checked> 好评</label>\n"
              "<label><input type=\"radio\" name=\"rates" + k + "\" value=\"0\"> 中评</label>\n"
              "<label><input type=\"radio\" name=\"rates" + k + "\" value=\"-1\"> 差评</label>\n";
    page += "<textarea name=\"rateContents" + k + "\" rows=\"3\" cols=\"60\"></textarea>\n</div>\n";
  }
  page += "<button type=\"submit\" id=\"J_RateSubmit\">提交评价</button>\n</form>\n</body>\n</html>\n";
  Html(res, Utf8ToGbk(page), "gbk");
}

// Accepts a rating only after every check has passed. Until then the rating is a local value, so a
// refused post stores none of it, and only the counters and the pending refusals may have changed.
void Market::RatingPost(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) {
    ++postsWithoutLogin_;
    return LoginRedirect(res);
  }
  // Escapes the reason here because ResultPage does not, and reasons can contain text from the
  // seed.
  auto fail = [&res](const std::string& why) {
    Html(res, ResultPage("评价失败 - 淘！我喜欢", "评价失败：" + HtmlEscape(why)), "utf-8");
  };
  Order* o = FindByParent(FormValue(c.req.query, "tradeID"));
  if (!o) return fail("订单不存在");
  // Tested before expiry, so a post for an order that is both rated and expired still counts as a
  // repeat.
  if (o->sellerRated) {
    ++repeatPosts_;
    return fail("该订单已评价");
  }
  if (o->expired) return fail("该订单已超过评价期限");
  // Each post uses up one planned refusal, before its fields are looked at. With a count of 2 the
  // first post leaves 1, the second reaches 0 and erases the entry, and the third is handled
  // normally.
  if (auto refuse = failRatings_.find(o->seed.order); refuse != failRatings_.end()) {
    if (--refuse->second <= 0) failRatings_.erase(refuse);
    return fail("系统繁忙，请稍后再试");
  }
  const SeedOrder& s = o->seed;

  auto pairs = ParseForm(c.req.body);
  // A multimap, because bizOrderIds occurs once per item and a plain map would keep only one of
  // them.
  const Form f(pairs.begin(), pairs.end());
  const std::vector<Expect> head = {
      {"_tb_token_", sessions_[c.sid].token, false},   {"parentTradeId", s.parentTradeId, false},
      {"raterType", "1", false},                       {"raterUid", seed_.userId, false},
      {"ratedUid", s.buyerId, false},                  {"bizType", "200", false},
      {"needRateNum", std::to_string(s.items.size()), false},
      {"buyerNick", s.buyer, true},                    {"sellerNick", seed_.nick, true},
      {"event_submit_do_create_rate", "true", false},  {"action", "rate/RateAction", false},
  };
  if (std::string why = Mismatch(f, head); !why.empty()) return fail(why);
  std::vector<std::string> ids;
  for (auto [it, end] = f.equal_range("bizOrderIds"); it != end; ++it) ids.push_back(it->second);

  Rating rating{s.order, s.parentTradeId, LocalTimeText(Now()), NowEpoch(), {}};
  // Walks the order's own items and not the posted ids, so each item must be present, while
  // additional ids in the post have no effect.
  for (const auto& item : s.items) {
    if (std::find(ids.begin(), ids.end(), item.id) == ids.end()) return fail("缺少宝贝 " + item.id);
    std::string score, content;
    if (std::string why = ReadItemRating(f, item, score, content); !why.empty()) return fail(why);
    rating.items.push_back({item.id, score, content});
  }
  // The state changes from here on, after the last possible refusal. Setting the flag takes the
  // order off the sold list and turns further posts into repeats.
  o->sellerRated = true;
  MarkLeft(*o, "rated");
  ratings_.push_back(std::move(rating));
  Html(res,
       ResultPage("评价成功 - 淘！我喜欢", "评价成功！<a href=\"" + Https("rate", "/myRate.htm") + "\">查看我的评价</a>"),
       "utf-8");
}

void Market::RateDetailPage(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) return LoginRedirect(res);
  std::string number = FormValue(c.req.query, "parentTradeId");
  // Either number works: the order number is tried first, then the parent trade id.
  Order* o = FindOrder(number);
  if (!o) o = FindByParent(number);
  std::string body;
  if (!o) {
    body += "<p>订单不存在。</p>\n";
  } else {
    body += "<h2>订单 " + o->seed.order + " 的评价</h2>\n<p>买家 " + HtmlEscape(o->seed.buyer) + " 给您的评价：<span id=\"J_BuyerRate\">" +
            HtmlEscape(o->seed.buyerRated ? o->seed.buyerRating : "买家尚未评价") + "</span></p>\n";
    // Prints a line for each rated item. Scores other than "1" and "-1" read as neutral, which for
    // posted ratings can only be "0" after ReadItemRating.
    for (const auto& r : ratings_)
      if (r.order == o->seed.order)
        for (const auto& it : r.items)
          body += "<p>您给买家的评价（" + it.id + "）：" + std::string(it.score == "1" ? "好评" : it.score == "-1" ? "差评" : "中评") +
                  "</p>\n";
  }
  Html(res, MarketPage(kUtf8Meta, "评价详情", body), "utf-8");
}

void Market::MyRatePage(Ctx& c, HttpResponse& res) {
  if (c.sid.empty()) return LoginRedirect(res);
  std::string body = "<h2>评价管理</h2>\n<h3>来自买家的评价</h3>\n<table id=\"J_FromBuyers\">\n";
  // Lists orders whatever their state, so hidden, expired and already rated ones appear here
  // although the sold list leaves them out.
  for (const auto& o : orders_)
    if (o.seed.buyerRated)
      body += "<tr><td>" + o.seed.order + "</td><td>" + HtmlEscape(o.seed.buyer) + "</td><td>" + HtmlEscape(o.seed.buyerRating) +
              "</td></tr>\n";
  body += "</table>\n<h3>给买家的评价</h3>\n<table id=\"J_ToBuyers\">\n";
  // One row per item, so an order with three items fills three rows with the same number and time.
  for (const auto& r : ratings_)
    for (const auto& it : r.items)
      body += "<tr><td>" + r.order + "</td><td>" + it.id + "</td><td>" +
              std::string(it.score == "1" ? "好评" : it.score == "-1" ? "差评" : "中评") + "</td><td>" + r.time + "</td></tr>\n";
  body += "</table>\n";
  Html(res, MarketPage(kUtf8Meta, "评价管理", body), "utf-8");
}

}  // namespace sandbox
