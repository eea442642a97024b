// A program directory without endpoint settings, as the seller installs it: every place the tool
// sends the seller or its own requests is the real marketplace's.
#include <gtest/gtest.h>

#include <string>

#include "account/account_profile.h"
#include "account/login_watch.h"
#include "orders/rating_deadlines.h"
#include "orders/sold_orders.h"
#include "platform/endpoints.h"
#include "support/temp_dir.h"

namespace rovanta {
namespace {

TEST(RealMarketplace, WithoutEndpointSettingsEveryAddressIsTheMarketplacesOwn) {
  test::TempDir programDir;
  const Endpoints e = LoadEndpoints(programDir.path());
  struct Case {
    std::string address;
    const char* starts;
    const char* why;
  };
  const Case cases[] = {
      {LoginPageUrl(e), "https://login.taobao.com/", "the browser's login page"},
      {SoldItemsQueryUrl(e), "https://trade.taobao.com/trade/itemlist/list_sold_items.htm?",
       "the sold-order query"},
      {TradeDetailUrl(e, "3188000000035802443"), "https://trade.taobao.com/", "an order's detail page"},
      {AvatarUrl(e, "2206500000777"), "https://wwc.alicdn.com/avatar/", "the seller's picture"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.address.rfind(c.starts, 0), 0u) << c.why << ": " << c.address;
  EXPECT_NE(LoginPageUrl(e).find("i.taobao.com"), std::string::npos) << "after the login: the seller's home page";
  EXPECT_EQ(e.cookieDomain, "taobao.com") << "the cookies the close button expires";
  EXPECT_EQ(e.caFile, "") << "no extra CA trusted";
}

}  // namespace
}  // namespace rovanta
