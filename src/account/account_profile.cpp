#include "account/account_profile.h"

#include "account/avatar_icon.h"
#include "account/login_watch.h"
#include "config/account_dir.h"
#include "orders/sold_orders.h"
#include "platform/endpoints.h"
#include "shell/login_check.h"
#include "shell/requests.h"
#include "text/ascii.h"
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
  return HttpsAddress(endpoints.avatar, "/avatar/getAvatar.do?userId=") + sellerUserId +
         "&width=80&height=80&type=sns";
}

void LoadAccountSettings(Shell& shell) {
  Globals& g = shell.globals;
  const AccountFiles files = AccountFilesOf(shell);

  g.GeneralGoodReview = files.ReadGoodReview();
  if (g.GeneralGoodReview.empty()) {
    g.GeneralGoodReview = Local(txt::kDefaultGoodReview);
    static_cast<void>(files.WriteGoodReview(g.GeneralGoodReview));  // a failed write changes nothing in this run
  }
  g.GeneralBadReview = files.ReadBadReview();
  if (g.GeneralBadReview.empty()) {
    g.GeneralBadReview = Local(txt::kDefaultBadReview);
    static_cast<void>(files.WriteBadReview(g.GeneralBadReview));
  }
  g.AutoRateDays = ReadInteger(files.ReadAutoRateDaysText());
  if (g.AutoRateDays == 0) g.AutoRateDays = kDefaultAutoRateDays;
  shell.session.refreshMinutes = RefreshMinutesFromText(files.ReadRefreshIntervalText());
  RatingRuleState& rules = shell.session.rules;
  rules.heldBuyers = files.ReadHeldBuyers();
  rules.goodPool = files.ReadGoodReviewPool();
  rules.goodPoolPlace = files.ReadGoodReviewPlace();
  // Said now and again when each reading ends, so that the seller sees it after the lists fill.
  shell.accountStorage.notice = AccountFilesProblem(shell, files);
  if (!shell.accountStorage.notice.empty()) shell.main.状态条1.SetText(1, shell.accountStorage.notice);
}

int32_t RefreshMinutesFromText(std::string_view text) {
  // Blanks as the integer reading skips them: ASCII space and tab, the ideographic space.
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
    } else if (text.substr(i, 2) == "\xA1\xA1") {
      i += 2;
    } else {
      break;
    }
  }
  const bool asciiDigit = i < text.size() && IsAsciiDigit(text[i]);
  const bool wideDigit = i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xA3 &&
                         static_cast<unsigned char>(text[i + 1]) >= 0xB0 && static_cast<unsigned char>(text[i + 1]) <= 0xB9;
  if (!asciiDigit && !wideDigit) return kDefaultRefreshMinutes;
  const int32_t minutes = ReadInteger(text);
  return minutes < 0 ? kDefaultRefreshMinutes : minutes;  // a value beyond 32 bits wraps
}

std::string DownloadAvatar(Shell& shell) {
  if (!AllAsciiDigits(shell.globals.SellerUserId)) return {};
  if (!SendGet(shell, AvatarUrl(shell.endpoints, shell.globals.SellerUserId))) return {};
  if (NoteLoginPageReply(shell)) return {};
  return LastReplyBody(shell);
}

void ReadAccountProfile(Shell& shell, const std::string& pageHtml) {
  if (!ApplyAccountProfile(shell, pageHtml)) return;
  if (shell.session.login.IsLost()) return;  // the avatar request found the login gone
  QuerySoldOrders(shell, 1);
}

bool HoldsAccountProfile(const std::string& pageHtml) { return ProfilePattern().First(pageHtml).has_value(); }

bool ApplyAccountProfile(Shell& shell, const std::string& pageHtml) {
  const auto match = ProfilePattern().First(pageHtml);
  if (!match) return false;
  Globals& g = shell.globals;
  MainWindowModel& main = shell.main;
  if (!AllAsciiDigits((*match)[patterns::profile::kSellerUserId])) {
    // No query can be sent for such an id. Say so instead of the loading text, give the seller
    // the browser, and leave SellerNick empty so that the next home page is read afresh.
    main.状态条1.SetText(1, Local(txt::kAccountUnreadable));
    if (Browser* browser = shell.services.超文本浏览框1) {
      browser->SetVisible(true);
      browser->RaiseToTop();
    }
    return false;
  }
  shell.session.login.MarkRestored();

  g.SellerNick = (*match)[patterns::profile::kSellerNick];
  g.SellerUserId = (*match)[patterns::profile::kSellerUserId];
  LoadAccountSettings(shell);

  g.SellerAvatarImage = DownloadAvatar(shell);
  main.画板1.SetPicture(g.SellerAvatarImage);
  MakeAvatarIcon(shell);
  // The avatar request may have found the login gone again: the tray keeps showing it then.
  main.托盘图标1.SetIconBytes(shell.session.login.IsLost() ? MarkedAsLoggedOut(main.window.IconBytes())
                                                           : main.window.IconBytes());
  ShowTrayTip(shell);
  main.图片框1.SetPicture(g.SellerAvatarImage);
  main.标签1.SetCaption(g.SellerNick);
  main.window.SetTitle(g.SellerNick);
  g.ActiveListName = Local(txt::kList1Name);
  main.超级按钮3.SetEnabled(true);
  return true;
}

}  // namespace rovanta
