#include "account/login_pages.h"

#include <gtest/gtest.h>

#include "support/orders_fixture.h"
#include "support/temp_dir.h"

namespace rovanta {
namespace {

const char* kHome = "https://www.market.test/my_taobao.htm";
const char* kLogin = "https://login.market.test/member/login.jhtml?redirect=x";
const char* kVerify = "https://sec.market.test/query.htm?from=detail";
const char* kArchived = "https://archive.market.test/trade/detail/trade_item_detail.htm?x=1";
const char* kError = "http://err.market.test/error2.html";

std::string ProfileHtml(const std::string& nick, const std::string& id) {
  return "<div><span>" + Local("编辑资料") + "</span><img src=\"//img.market/a.jpg\"><input value=\"" + nick +
         "\"><input value=\"" + id + "\"></div>";
}

class LoginPagesTest : public test::ShellFixture {
 protected:
  LoginPagesTest() {
    shell.programDir = dir.path();
    auto record = [this](const char* what) { return [this, what] { shows.push_back(what); }; };
    subscriptions.push_back(shell.main.透明标签1.Subscribe(record("label1")));
    subscriptions.push_back(shell.main.透明标签2.Subscribe(record("label2")));
    OrderList::Observer o1;
    o1.visibilityChanged = record("list1");
    shell.main.超级列表框1.SetObserver(o1);
    OrderList::Observer o2;
    o2.visibilityChanged = record("list2");
    shell.main.超级列表框2.SetObserver(o2);
  }
  void Before(const std::string& address) {
    browser.address = address;
    OnMainBeforeNavigate(shell);
  }
  void Loaded(const std::string& address, const std::string& html = {}) {
    browser.Load(address, html);
    OnMainDocumentLoaded(shell);
  }

  test::TempDir dir;
  std::vector<std::string> shows;
  std::vector<Subscription> subscriptions;
};

TEST_F(LoginPagesTest, NavigationToTheHomePageHidesTheBrowserAndShowsTheListsInOrder) {
  Before(kHome);
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kLoggedInReading)});
  EXPECT_EQ(browser.calls, std::vector<std::string>{"hide"});
  EXPECT_EQ(shows, (std::vector<std::string>{"label1", "label2", "list1", "list2"}));
  EXPECT_TRUE(shell.main.透明标签1.IsVisible());
  EXPECT_TRUE(shell.main.超级列表框2.IsVisible());
  EXPECT_TRUE(program.exits.empty());
}

TEST_F(LoginPagesTest, NavigationToTheErrorPageEndsTheProgramAndDoesNothingElse) {
  Before(kError);
  EXPECT_EQ(program.exits, std::vector<int>{0});
  EXPECT_TRUE(statusTexts.empty());
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_TRUE(shows.empty());
}

TEST_F(LoginPagesTest, OtherNavigationsChangeNothing) {
  for (const char* address : {kLogin, kVerify, kArchived, "https://err.market.test/error2.html",
                              "http://err.market.test/error3.html", ""}) {
    Before(address);
  }
  EXPECT_TRUE(program.exits.empty());
  EXPECT_TRUE(statusTexts.empty());
  EXPECT_TRUE(browser.calls.empty());
}

TEST_F(LoginPagesTest, AddressWithHomeAndErrorTextIsTheHomePage) {
  Before(std::string(kHome) + "?back=" + kError);
  EXPECT_TRUE(program.exits.empty());
  EXPECT_EQ(browser.calls, std::vector<std::string>{"hide"});
}

TEST_F(LoginPagesTest, VerificationPageShowsTheBrowserOnTop) {
  browser.visible = false;
  Loaded(kVerify);
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kEnterVerificationCode)});
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"show", "top"}));
}

TEST_F(LoginPagesTest, LoginPageSwitchesToThePasswordFormEachTimeAFrameLoads) {
  browser.Load(kLogin);
  OnMainDocumentLoaded(shell);
  OnMainDocumentLoaded(shell);  // a frame of the same page
  EXPECT_EQ(browser.document->clicks, (std::vector<std::string>{"J_Quick2Static", "J_Quick2Static"}));
  EXPECT_EQ(shell.globals.PageDocument, browser.document);
  EXPECT_EQ(statusTexts, std::vector<std::string>(2, Local(txt::kStartedPleaseLogIn)));
  EXPECT_TRUE(browser.calls.empty());
}

TEST_F(LoginPagesTest, LoginPageWithoutDocumentStillShowsTheStatus) {
  browser.address = kLogin;
  browser.document = nullptr;
  OnMainDocumentLoaded(shell);
  EXPECT_EQ(shell.globals.PageDocument, nullptr);
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kStartedPleaseLogIn)});
}

TEST_F(LoginPagesTest, ArchivedDetailPageHidesTheBrowserAndResumesTheDeadlines) {
  Loaded(kArchived);
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"hide", "bottom"}));
  EXPECT_EQ(statusTexts, (std::vector<std::string>{Local(txt::kVerificationPassed), Local(txt::kReadingDeadlines),
                                                   Local(txt::kReadingDone)}));
  EXPECT_EQ(shell.main.时钟1.Interval(), 600000);
}

TEST_F(LoginPagesTest, OtherPagesAndTheErrorPageDoNothingOnLoad) {
  Loaded("https://www.market.test/other.htm");
  Loaded(kError);
  EXPECT_TRUE(statusTexts.empty());
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_TRUE(program.exits.empty());
}

// The first test that holds decides: verification, home (only before the profile), login, archived.
TEST_F(LoginPagesTest, TestsRunInTheirOrder) {
  Loaded(std::string(kVerify) + "?u=" + kLogin + "&h=" + kHome);
  EXPECT_EQ(statusTexts.back(), Local(txt::kEnterVerificationCode));
  EXPECT_TRUE(browser.document->clicks.empty());

  Loaded(std::string(kLogin) + "&a=" + kArchived);
  EXPECT_EQ(statusTexts.back(), Local(txt::kStartedPleaseLogIn));
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"show", "top"}));  // nothing of the archived page
}

TEST_F(LoginPagesTest, AddressWithHomeAndLoginTextIsTheHomePageUntilTheProfileIsRead) {
  const std::string both = std::string(kLogin) + "&redirect=" + kHome;
  Loaded(both, "no profile on this page");
  EXPECT_TRUE(browser.document->clicks.empty());  // taken as the home page
  EXPECT_EQ(shell.globals.PageDocument, browser.document);
  EXPECT_TRUE(statusTexts.empty());

  // Once a seller is logged in, the login page means that login has ended; the form is switched
  // all the same, and the status says why it is back.
  shell.globals.SellerNick = "seller";
  Loaded(both);
  EXPECT_EQ(browser.document->clicks, std::vector<std::string>{"J_Quick2Static"});
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kLoginLost)});
  EXPECT_TRUE(shell.session.login.IsLost());
}

TEST_F(LoginPagesTest, HomePageIsReadOnceAndLaterHomePagesChangeNothing) {
  Loaded(kHome, "<html>no profile yet</html>");
  EXPECT_TRUE(shell.globals.SellerNick.empty());  // the next load tries again

  Loaded(kHome, ProfileHtml("seller1", "1001"));
  EXPECT_EQ(shell.globals.SellerNick, "seller1");
  EXPECT_EQ(shell.globals.SellerUserId, "1001");
  const auto firstDocument = shell.globals.PageDocument;
  const auto callsAfterProfile = browser.calls;
  const auto navigationsAfterProfile = browser.navigations;
  const auto statusAfterProfile = statusTexts;

  Loaded(kHome, ProfileHtml("seller2", "2002"));
  EXPECT_EQ(shell.globals.SellerNick, "seller1");
  EXPECT_EQ(shell.globals.SellerUserId, "1001");
  EXPECT_EQ(shell.globals.PageDocument, firstDocument);
  EXPECT_EQ(browser.calls, callsAfterProfile);
  EXPECT_EQ(browser.navigations, navigationsAfterProfile);
  EXPECT_EQ(statusTexts, statusAfterProfile);
}

class SecondaryWindowTest : public test::ShellFixture {
 protected:
  SecondaryWindowTest() { shell.services.超文本浏览框2 = &secondary; }
  test::ScriptedBrowser secondary;
};

TEST_F(SecondaryWindowTest, CreatedNavigatesToThePendingAddressAndDestroyedClearsIt) {
  shell.globals.PendingDetailUrl = "https://rate.market.test/RateDetailSeller.htm?parentTradeId=5";
  OnSecondaryWindowCreated(shell);
  EXPECT_EQ(secondary.navigations, std::vector<std::string>{shell.globals.PendingDetailUrl});
  OnSecondaryWindowDestroyed(shell);
  EXPECT_EQ(shell.globals.PendingDetailUrl, "");
  EXPECT_TRUE(browser.navigations.empty());
}

// Only the main browser's navigations are watched: the error page in the secondary one goes ahead.
TEST_F(SecondaryWindowTest, ErrorPageInTheSecondaryBrowserDoesNotEndTheProgram) {
  shell.globals.PendingDetailUrl = kError;
  OnSecondaryWindowCreated(shell);
  secondary.address = kError;
  EXPECT_EQ(secondary.navigations, std::vector<std::string>{kError});
  EXPECT_TRUE(program.exits.empty());
}

TEST(PopUpTest, BothBrowsersRefuseNewWindows) { EXPECT_FALSE(OnBrowserNewWindow()); }

}  // namespace
}  // namespace rovanta
