#pragma once
// The program's page patterns, each exactly as the marketplace pages require. Search them with
// PagePattern; they are plain ASCII, so no conversion is needed (the profile pattern is in
// system_texts.h because it holds Chinese text: use Local(txt::kProfilePattern)).
#include <cstddef>
#include <string_view>

#include "text/system_texts.h"

namespace rovanta::patterns {

// Home page: avatar source, account name, numeric user id. UTF-8: take Local() of it.
inline constexpr std::string_view kProfile = txt::kProfilePattern;

// The captures of kProfile, in the order of the pattern; a test reads each from a home page.
namespace profile {
inline constexpr size_t kAvatar = 1, kSellerNick = 2, kSellerUserId = 3, kCaptures = 3;
}  // namespace profile

// Sold-items page: buyer name, order number, rating status text of one order.
inline constexpr std::string_view kOrder = R"re(userID=(.*?)&.*?biz_order_id=(.*?)&.*?style.":."t16.",."text.":."(.*?)")re";

// The captures of kOrder, in the order of the pattern; a test checks each against the page
// field written before it.
namespace order {
inline constexpr size_t kBuyer = 1, kOrderNumber = 2, kRatingStatus = 3, kCaptures = 3;
}  // namespace order

// Sold-items page: the number of the page just read.
inline constexpr std::string_view kCurrentPage = R"re(currentPage.*?":(.*?),)re";

// Trade detail page: the deal time ("\\" matches one backslash of the page).
inline constexpr std::string_view kDealTime = R"re("\\u6210\\u4EA4\\u65F6\\u95F4:\\",\\"value\\":\\"(.*?)\\")re";

// Rating form: the eleven hidden header fields.
inline constexpr std::string_view kRatingHeader =
    R"re(name='_tb_token_' type='hidden' value='(.*?)'.*?name="parentTradeId" value="(.*?)".*?name="raterType" value="(.*?)".*?name="raterUid" value="(.*?)".*?name="ratedUid" value="(.*?)".*?name="bizType" value="(.*?)".*?name="needRateNum" value="(.*?)".*?name="buyerNick" value="(.*?)".*?name="sellerNick" value="(.*?)".*?name="event_submit_do_create_rate" value="(.*?)".*?name="action" value="(.*?)")re";

// Rating form: the fields of one item.
inline constexpr std::string_view kRatingItem =
    R"re(name="bizOrderIds" value="(.*?)".*?name="auctionId.*?" value="(.*?)".*?name="auctionPictUrl.*?" value="(.*?)".*?name="auctionSku.*?" value="(.*?)".*?name="prompt.*?" value="(.*?)".*?name="leafCatId.*?" value="(.*?)".*?name="rootCatId.*?" value="(.*?)".*?name="auctionTitle.*?" value="(.*?)".*?name="hiddenGoodNormalBad.*?" value="(.*?)".*?name="isTaoModouOrder.*?" value="(.*?)".*?name="rates.*?" value="(.*?)")re";

// A form field and the capture of a pattern that holds its value. The tables below name every
// capture of the two rating-form patterns in the order of the pattern; a test checks each
// against the field name written before that capture, so a field moved in a pattern cannot
// silently send another field's value.
struct FieldCapture {
  std::string_view field;
  size_t capture;
  bool encoded = false;  // form-encoded on the way into the post (free text of the page)
};

namespace rating_header {
inline constexpr size_t kTbToken = 1, kParentTradeId = 2, kRaterType = 3, kRaterUid = 4, kRatedUid = 5,
                        kBizType = 6, kNeedRateNum = 7, kBuyerNick = 8, kSellerNick = 9, kEventSubmit = 10,
                        kAction = 11, kCaptures = 11;
// In the order the post sends them.
inline constexpr FieldCapture kFields[] = {
    {"_tb_token_", kTbToken},     {"parentTradeId", kParentTradeId},
    {"raterType", kRaterType},    {"raterUid", kRaterUid},
    {"ratedUid", kRatedUid},      {"bizType", kBizType},
    {"needRateNum", kNeedRateNum}, {"buyerNick", kBuyerNick},
    {"sellerNick", kSellerNick},  {"event_submit_do_create_rate", kEventSubmit},
    {"action", kAction},
};
}  // namespace rating_header

namespace rating_item {
inline constexpr size_t kBizOrderId = 1, kAuctionId = 2, kAuctionPictUrl = 3, kAuctionSku = 4, kPrompt = 5,
                        kLeafCatId = 6, kRootCatId = 7, kAuctionTitle = 8, kHiddenGoodNormalBad = 9,
                        kIsTaoModouOrder = 10, kRates = 11, kCaptures = 11;
// The fields after bizOrderIds that the post sends with the item's order id appended to the name,
// in the order it sends them; the score and the review text follow them.
inline constexpr FieldCapture kFields[] = {
    {"auctionId", kAuctionId},
    {"auctionPictUrl", kAuctionPictUrl},
    {"auctionSku", kAuctionSku, true},
    {"prompt", kPrompt, true},
    {"leafCatId", kLeafCatId},
    {"rootCatId", kRootCatId},
    {"auctionTitle", kAuctionTitle, true},
    {"hiddenGoodNormalBad", kHiddenGoodNormalBad},
    {"isTaoModouOrder", kIsTaoModouOrder},
};
}  // namespace rating_item

}  // namespace rovanta::patterns
