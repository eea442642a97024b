/*
 * Calls the shell's close-button and window-creation handlers directly, with a real cookie store
 * and a registry kept in a temporary directory, and checks what they leave behind. The close test
 * reads the cookie header from inside the program's exit call, because a check after the handler
 * returned could not tell whether the logout came before the exit.
 */
#include "shell/life_cycle.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <string>
#include <vector>

#include "platform/browser_features.h"
#include "platform/cookie_store.h"
#include "platform/registry.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rovanta {
namespace {

TEST(LifeCycle, CloseButtonLogsOutBeforeTheProgramEnds) {
  CookieStore cookies;
  ASSERT_TRUE(cookies.SetCookie("http://www.market.localhost/", "tracknick", "seller; path=/; domain=.market.localhost"));
  Shell shell;
  shell.endpoints.cookieDomain = "market.localhost";
  shell.services.cookies = &cookies;
  // Starts as a non-empty text, so the comparison with "" below also fails if ExitNow is never
  // called.
  std::string leftAtExit = "not exited";
  struct Watch : test::RecordingProgram {
    CookieStore* store = nullptr;
    std::string* seen = nullptr;
    void ExitNow(int code) override {
      RecordingProgram::ExitNow(code);
      *seen = store->CookieHeaderFor(QUrl("http://www.market.localhost/"));
    }
  } watch;
  watch.store = &cookies;
  watch.seen = &leftAtExit;
  shell.services.program = &watch;

  On超级按钮1Clicked(shell);

  EXPECT_EQ(watch.exits, std::vector<int>{0});
  EXPECT_EQ(leftAtExit, "") << "the login cookie must be gone when the program ends";
}

TEST(LifeCycle, CreationMakesTheRequesterAndRecordsTheEnginesVersion) {
  test::TempDir dir;
  Registry registry(dir.File("registry.ini"));
  CookieStore cookies;
  Shell shell;

  OnMainWindowCreated(shell, cookies, registry, "rovanta", "102.0.5005.177");

  EXPECT_NE(shell.globals.HttpRequester, nullptr);
  EXPECT_EQ(registry.ReadMachineString(kBrowserVersionValue), "102.0.5005.177");
  EXPECT_EQ(BrowserVersionNumber(registry), 0);  // "0" is the second component
  EXPECT_EQ(registry.ReadDword(std::string(kGpuRenderingKey) + "rovanta"), 1u);
}

}  // namespace
}  // namespace rovanta
