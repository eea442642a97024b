// The proxy settings of the environment, read by the tool's own requests as the embedded browser
// reads them: for each setting the browser and the tool, in one program started with it, either
// both go through the loopback proxy or both do not. The browser reads its settings once, at its
// start, so each setting gets a child process of its own (this test program again, running the
// disabled test ProxyReadingChild.DISABLED_Run).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "e2e/seller_actions.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/loopback_proxy.h"
#include "support/temp_dir.h"

namespace rovanta {
namespace {

// Both addresses are remote names (loopback would go direct) that nothing resolves: only the
// proxy can be reached, and the proxy's log tells who went through it.
constexpr const char* kBrowserAddress = "https://browser.rovanta.invalid/";
constexpr const char* kToolAddress = "https://tool.rovanta.invalid/";

// The variables the browser or the tool might read, cleared in this process for the test so that
// each child sees only its case's settings.
constexpr const char* kProxyVariables[] = {
    "http_proxy", "https_proxy", "all_proxy", "no_proxy", "ftp_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
    "NO_PROXY", "FTP_PROXY", "SOCKS_SERVER", "SOCKS_VERSION", "auto_proxy", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"};

class ClearedProxyVariables {
 public:
  ClearedProxyVariables() {
    for (const char* name : kProxyVariables) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
  }
  ~ClearedProxyVariables() {
    for (const auto& [name, value] : saved_) ::setenv(name, value.c_str(), 1);
  }

 private:
  std::vector<std::pair<const char*, std::string>> saved_;
};

bool Tunnelled(const std::vector<std::string>& heads, const std::string& address) {
  const std::string host = QUrl(QString::fromStdString(address)).host().toStdString();
  for (const std::string& head : heads) {
    if (head.rfind("CONNECT " + host + ":443 ", 0) == 0) return true;
  }
  return false;
}

TEST(ProxyReading, TheToolTakesTheProxyTheBrowserTakesForEachFormOfSetting) {
  ClearedProxyVariables cleared;
  test::LoopbackProxy proxy;
  const std::string at = "127.0.0.1:" + std::to_string(proxy.Port());
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    bool proxied;
  } cases[] = {
      {"an https:// proxy setting", {{"https_proxy", "https://" + at}}, true},
      {"a socks4:// proxy setting", {{"https_proxy", "socks4://" + at}}, true},
      {"host:port without a scheme", {{"https_proxy", at}}, true},
      {"credentials and a path", {{"https_proxy", "http://seller:pa55@" + at + "/"}}, true},
      {"all_proxy alone", {{"all_proxy", "http://" + at}}, true},
      {"http_proxy alone, for an https address", {{"http_proxy", "http://" + at}}, false},
      {"the upper-case name", {{"HTTPS_PROXY", "http://" + at}}, true},
      {"no_proxy naming a suffix of the host", {{"https_proxy", at}, {"no_proxy", "ovanta.invalid"}}, false},
      {"no_proxy naming every host", {{"https_proxy", at}, {"no_proxy", "*"}}, false},
      {"no_proxy naming the hosts on another port",
       {{"https_proxy", at}, {"no_proxy", "browser.rovanta.invalid:80, tool.rovanta.invalid:80"}},
       true},
  };
  for (const Case& c : cases) {
    proxy.Clear();
    test::TempDir dir;
    const std::string result = dir.File("result.txt");
    std::map<std::string, std::string> env = c.env;
    env["ROVANTA_E2E_RESULT"] = result;
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["XDG_CONFIG_HOME"] = dir.path();
    test::ChildProcess child;
    ASSERT_TRUE(child.Start("/proc/self/exe",
                            {"--gtest_filter=ProxyReadingChild.DISABLED_Run", "--gtest_also_run_disabled_tests"}, env,
                            dir.File("child.log")));
    const std::optional<int> status = child.Wait(std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value()) << c.what << ": the child did not end\n" << test::TempDir::Read(dir.File("child.log"));
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.what << "\n"
                                                                  << test::TempDir::Read(dir.File("child.log"));
    EXPECT_EQ(test::TempDir::Read(result), "both asked\n") << c.what;
    const std::vector<std::string> heads = proxy.Heads();
    EXPECT_EQ(Tunnelled(heads, kBrowserAddress), c.proxied) << c.what << ": the browser";
    EXPECT_EQ(Tunnelled(heads, kToolAddress), c.proxied) << c.what << ": the tool";
  }
}

// ---------------------------------------------------------------------------------------------
// The child: one page load in the browser, then one request of the tool's own.

TEST(ProxyReadingChild, DISABLED_Run) {
  const std::string result = test::Env("ROVANTA_E2E_RESULT");
  if (result.empty()) GTEST_SKIP() << "runs only as the child of ProxyReading";
  test::ChildQtApplication qtApp;
  {
    QWebEngineProfile profile;  // off the record, as the program's own
    QWebEnginePage page(&profile);
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    page.load(QUrl(QString::fromLatin1(kBrowserAddress)));
    loop.exec();
  }
  CookieStore store;
  HttpOptions options;
  options.connectTimeoutMs = 5000;
  options.totalTimeoutMs = 10000;
  HttpRequester http(store, options);
  http.Open("GET", kToolAddress, false);
  http.Send();
  test::Notes(result).Add("both asked");
}

}  // namespace
}  // namespace rovanta
