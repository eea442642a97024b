#include "account/login_pages.h"
#include "account/login_watch.h"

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

// A login page that names the home page as where to go back to is the login page: before the
// profile it switches the form, once a seller is logged in it means that login has ended.
TEST_F(LoginPagesTest, ALoginPageNamingTheHomePageIsTheLoginPage) {
  const std::string both = std::string(kLogin) + "&redirect=" + kHome;
  Loaded(both, "no profile on this page");
  EXPECT_EQ(browser.document->clicks, std::vector<std::string>{"J_Quick2Static"});
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kStartedPleaseLogIn)});
  EXPECT_FALSE(shell.session.login.IsLost());

  statusTexts.clear();
  shell.globals.SellerNick = "seller";
  Loaded(both);
  EXPECT_EQ(browser.document->clicks, std::vector<std::string>{"J_Quick2Static"});
  EXPECT_EQ(statusTexts, std::vector<std::string>{Local(txt::kLoginLost)});
  EXPECT_TRUE(shell.session.login.IsLost());
}

// Before a navigation: the home page swaps the browser for the lists, the error page ends the
// program; an address is either only when its scheme, host, port and path are the page's.
TEST_F(LoginPagesTest, PagesBeforeNavigationAreToldBySchemeHostPortAndPathOnly) {
  enum Effect { kNothing, kLists, kExit };
  struct Case {
    const char* what;
    std::string address;
    Effect effect;
  };
  const Case cases[] = {
      {"the home page", kHome, kLists},
      {"the home page with a query and a fragment", std::string(kHome) + "?spm=1#top", kLists},
      {"the home page with https's own port", "https://www.market.test:443/my_taobao.htm", kLists},
      {"the home host in capitals", "https://WWW.Market.Test/my_taobao.htm", kLists},
      {"a foreign page naming the home page in its query",
       "https://evil.example/landing?next=www.market.test/my_taobao.htm", kNothing},
      {"the home page's text as a foreign path", "https://evil.example/www.market.test/my_taobao.htm", kNothing},
      {"the home host as a user name on another host", "https://www.market.test@evil.example/my_taobao.htm", kNothing},
      {"a host that begins with the home host", "https://www.market.test.evil.example/my_taobao.htm", kNothing},
      {"the home page over plain http", "http://www.market.test/my_taobao.htm", kNothing},
      {"the home host on another port", "https://www.market.test:8443/my_taobao.htm", kNothing},
      {"a longer path", "https://www.market.test/my_taobao.htm.evil", kNothing},
      {"the path under another folder", "https://www.market.test/x/my_taobao.htm", kNothing},
      {"the path in other letter case", "https://www.market.test/My_Taobao.htm", kNothing},
      {"the error page", kError, kExit},
      {"the error page with a query", std::string(kError) + "?code=5", kExit},
      {"a foreign page naming the error page", std::string("https://evil.example/?u=") + kError, kNothing},
      {"a foreign path holding the error page's address", std::string("https://evil.example/") + kError, kNothing},
      {"the error page with a longer path", std::string(kError) + ".x", kNothing},
      {"not an address", "www.market.test/my_taobao.htm", kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    browser.calls.clear();
    shows.clear();
    statusTexts.clear();
    program.exits.clear();
    Before(c.address);
    EXPECT_EQ(!browser.calls.empty(), c.effect == kLists);
    EXPECT_EQ(shows.size(), c.effect == kLists ? 4u : 0u);
    EXPECT_EQ(program.exits, c.effect == kExit ? std::vector<int>{0} : std::vector<int>{});
  }
}

// When a page has loaded: a foreign address that names one of the pages is none of them.
TEST_F(LoginPagesTest, ForeignPagesNamingTheSellersPagesDoNothingOnLoad) {
  struct Case {
    const char* what;
    std::string address;
  };
  const Case cases[] = {
      {"the verification page in a query", "https://evil.example/?u=sec.market.test/query.htm"},
      {"the home page in a query", "https://evil.example/landing?next=www.market.test/my_taobao.htm"},
      {"the login page in a path", "https://evil.example/login.market.test/member/login.jhtml"},
      {"the archived detail page on a longer host",
       "https://archive.market.test.evil.example/trade/detail/trade_item_detail.htm"},
      {"the login page over plain http", "http://login.market.test/member/login.jhtml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded(c.address, ProfileHtml("intruder", "666"));
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_TRUE(browser.document->clicks.empty());
    EXPECT_TRUE(shell.globals.SellerNick.empty());
    EXPECT_EQ(shell.globals.PageDocument, nullptr);
  }
}

// A lost login sends the browser to the login page unless it shows that page already; a
// foreign page that names the login page is not it.
TEST_F(LoginPagesTest, ALostLoginLeavesOnlyTheLoginPageItselfWhereItIs) {
  WatchLogin(shell);
  shell.globals.SellerNick = "seller";
  struct Case {
    const char* what;
    std::string address;
    bool navigates;
  };
  const Case cases[] = {
      {"the login page", kLogin, false},
      {"the home page", kHome, true},
      {"a foreign page naming the login page in its query",
       "https://evil.example/?next=login.market.test/member/login.jhtml", true},
      {"the login page's text as a foreign path", "https://evil.example/login.market.test/member/login.jhtml", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell.session.login.MarkRestored();
    browser.address = c.address;
    browser.navigations.clear();
    shell.session.login.ReportLost("test");
    ASSERT_TRUE(shell.session.login.IsLost());
    EXPECT_EQ(browser.navigations,
              c.navigates ? std::vector<std::string>{LoginPageUrl(shell.endpoints)} : std::vector<std::string>{});
    EXPECT_EQ(statusTexts.back(), Local(txt::kLoginLost));
  }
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
