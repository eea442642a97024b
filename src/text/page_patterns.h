#pragma once
// The program's page patterns, each exactly as the marketplace pages require. Search them with
// PagePattern; they are plain ASCII, so no conversion is needed (the profile pattern is in
// system_texts.h because it holds Chinese text: use Local(txt::kProfilePattern)).
#include <string_view>

#include "text/system_texts.h"

namespace rovanta::patterns {

// Home page: avatar source, account name, numeric user id. UTF-8: take Local() of it.
inline constexpr std::string_view kProfile = txt::kProfilePattern;

// Sold-items page: buyer name, order number, rating status text of one order.
inline constexpr std::string_view kOrder = R"re(userID=(.*?)&.*?biz_order_id=(.*?)&.*?style.":."t16.",."text.":."(.*?)")re";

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

}  // namespace rovanta::patterns
