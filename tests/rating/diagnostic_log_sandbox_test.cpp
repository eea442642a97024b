// A session against the sandbox through the engine with the diagnostic log on: the seller logs
// in, the lists fill, one order is rated, the timers run, the marketplace ends the login. The log
// says all of that and holds none of the seller's secrets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "history/rating_history.h"
#include "orders/refresh_orders.h"
#include "platform/diagnostic_log.h"
#include "platform/registry.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "rating/recording_rater.h"
#include "support/reliability_fixture.h"
#include "shell/life_cycle.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::test {
namespace {

// Every "name=value" value of the Cookie headers the sandbox received.
std::vector<std::string> CookieValuesSent(const SandboxProcess& sb) {
  std::vector<std::string> values;
  for (const SandboxRequest& r : sb.RequestLog()) {
    std::istringstream header(r.Header("Cookie"));
    std::string pair;
    while (std::getline(header, pair, ';')) {
      const size_t eq = pair.find('=');
      if (eq != std::string::npos && pair.size() - eq - 1 >= 6) values.push_back(pair.substr(eq + 1));
    }
  }
  return values;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DiagnosticLogSessionTest : public MarketShellTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSandbox(std::string(kDataDir) + "/reliability/seed.json"));
    logPath = logDir.path() + "/diagnostic.log";
    log = std::make_unique<DiagnosticLog>(logPath);
    ASSERT_TRUE(log->IsOpen());
    shell.services.log = log.get();
    // The window's creation step makes the requester the program uses, as the program does.
    Registry registry(logDir.path() + "/registry.ini");
    OnMainWindowCreated(shell, cookies, registry, "rovanta", "120.0.0.0");
    WatchLogin(shell);
  }

  TempDir logDir;
  std::string logPath;
  std::unique_ptr<DiagnosticLog> log;
  RatingHistory history;
};

TEST_F(DiagnosticLogSessionTest, SaysWhatHappenedAndHoldsNoSecret) {
  const std::string reviewUtf8 = "谢谢惠顾 ReviewWords7Q2";
  shell.globals.GeneralGoodReview = Utf8ToLocal(reviewUtf8);

  // The seller's first login, as the browser brings it: profile, sold orders, deadlines.
  const std::string home = sb->Url(SandboxHost::kHome, "/my_taobao.htm");
  shell.globals.SellerNick.clear();
  shell.globals.SellerUserId.clear();
  browser.address = home;
  OnMainBeforeNavigate(shell);
  browser.Load(home, HomePage());
  OnMainDocumentLoaded(shell);
  ASSERT_EQ(Status(), Local(txt::kReadingDone));
  OrderList& list1 = shell.main.超级列表框1;
  ASSERT_GT(list1.RowCount(), 0);

  // One good rating by double-click, then one run of each timer.
  const std::string rated = list1.Text(0, 0);
  list1.SelectOnly(0);
  On超级列表框1DoubleClicked(shell, RecordingRater(shell, history, RatingSource::kDoubleClick));
  ASSERT_FALSE(list1.ContainsOrder(rated)) << "the rating went through";
  On时钟1Timer(shell);
  On时钟3Timer(shell);
  const std::vector<std::string> cookieValues = CookieValuesSent(*sb);
  ASSERT_FALSE(cookieValues.empty());

  // The marketplace ends the login; the keep-alive request ends on the login page.
  sb->ForgetSessions();
  On时钟1Timer(shell);
  ASSERT_TRUE(shell.session.login.IsLost());

  const std::string text = ReadAll(logPath);
  std::filesystem::create_directories(std::string(kBinaryDir) + "/artefacts");
  std::ofstream(std::string(kBinaryDir) + "/artefacts/diagnostic_log_session.txt", std::ios::binary) << text;

  const std::string trade = sb->Host(SandboxHost::kTrade);
  const std::string expected[] = {
           "request method=POST host=" + trade + " path=/trade/itemlist/list_sold_items.htm status=200",
           "request method=GET host=" + trade + " path=/trade/detail/trade_item_detail.htm status=200",
           "request method=POST host=" + sb->Host(SandboxHost::kRating) + " path=",
           "login state=in",
           "rating order=" + rated + " source=double-click score=1 result=succeeded",
           "timer name=keep-alive",
           "timer name=refresh",
           "login state=lost cause=redirected-to-login",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(text.find(line), std::string::npos) << "no line with: " << line << "\n" << text;
  }

  struct Secret {
    std::string bytes;
    const char* what;
  } secrets[] = {
      {sb->Password(), "the password"},
      {Utf8ToLocal(reviewUtf8), "the review text"},
      {reviewUtf8, "the review text in UTF-8"},
      {"ReviewWords7Q2", "a piece of the review text"},
      {"&", "a form body or a query string"},
      {"?", "a query string"},
  };
  for (const Secret& s : secrets) {
    ASSERT_FALSE(s.bytes.empty()) << s.what;
    EXPECT_EQ(text.find(s.bytes), std::string::npos) << s.what << " is in the log:\n" << text;
  }
  for (const std::string& value : cookieValues) {
    EXPECT_EQ(text.find(value), std::string::npos) << "a cookie value is in the log: " << value;
  }
}

}  // namespace
}  // namespace rovanta::test
