#include "account/account_profile.h"

#include "account/avatar_icon.h"
#include "config/account_dir.h"
#include "orders/digits.h"
#include "orders/sold_orders.h"
#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

const PagePattern& ProfilePattern() {
  static const PagePattern pattern(Local(patterns::kProfile));
  return pattern;
}

}  // namespace

std::string AvatarUrl(const Endpoints& endpoints, const std::string& sellerUserId) {
  return "https://" + endpoints.avatar + "/avatar/getAvatar.do?userId=" + sellerUserId +
         "&width=80&height=80&type=sns";
}

void LoadAccountSettings(Shell& shell) {
  Globals& g = shell.globals;
  const AccountFiles files = AccountFilesOf(shell);

  g.GeneralGoodReview = files.ReadGoodReview();
  if (g.GeneralGoodReview.empty()) {
    g.GeneralGoodReview = Local(txt::kDefaultGoodReview);
    files.WriteGoodReview(g.GeneralGoodReview);  // a failed write changes nothing in this run
  }
  g.GeneralBadReview = files.ReadBadReview();
  if (g.GeneralBadReview.empty()) {
    g.GeneralBadReview = Local(txt::kDefaultBadReview);
    files.WriteBadReview(g.GeneralBadReview);
  }
  g.AutoRateDays = ReadInteger(files.ReadAutoRateDaysText());
  if (g.AutoRateDays == 0) g.AutoRateDays = kDefaultAutoRateDays;
}

std::string DownloadAvatar(Shell& shell) {
  const Globals& g = shell.globals;
  if (!g.HttpRequester || !IsDecimalDigits(g.SellerUserId)) return {};
  g.HttpRequester->Open("get", AvatarUrl(shell.endpoints, g.SellerUserId), false);
  g.HttpRequester->Send();
  return g.HttpRequester->ResponseBody();
}

void ReadAccountProfile(Shell& shell, const std::string& pageHtml) {
  const auto match = ProfilePattern().First(pageHtml);
  if (!match) return;
  Globals& g = shell.globals;
  MainWindowModel& main = shell.main;
  if (!IsDecimalDigits((*match)[3])) {
    // No query can be sent for such an id. Say so instead of the loading text, give the seller
    // the browser, and leave SellerNick empty so that the next home page is read afresh.
    main.状态条1.SetText(1, Local(txt::kAccountUnreadable));
    if (Browser* browser = shell.services.超文本浏览框1) {
      browser->SetVisible(true);
      browser->RaiseToTop();
    }
    return;
  }

  g.SellerNick = (*match)[2];
  g.SellerUserId = (*match)[3];
  LoadAccountSettings(shell);

  g.SellerAvatarImage = DownloadAvatar(shell);
  main.画板1.SetPicture(g.SellerAvatarImage);
  MakeAvatarIcon(shell);
  main.托盘图标1.SetIconBytes(main.window.IconBytes());
  main.托盘图标1.SetTip(g.SellerNick);
  main.图片框1.SetPicture(g.SellerAvatarImage);
  main.标签1.SetCaption(g.SellerNick);
  main.window.SetTitle(g.SellerNick);
  g.ActiveListName = Local(txt::kList1Name);
  main.超级按钮3.SetEnabled(true);

  QuerySoldOrders(shell, 1);
}

}  // namespace rovanta
