#pragma once
// A shell logged in to a sandbox seeded with the rating tests' orders, through the real
// HttpRequester: what every test of the rating path against the sandbox starts from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "shell/shell.h"
#include "support/sandbox_login.h"
#include "support/sandbox_process.h"
#include "test_paths.h"

namespace rovanta::test {

class RatingSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpOptions options;
    options.connectTimeoutMs = 3000;
    options.totalTimeoutMs = 10000;
    sb = LogInToSandbox(shell, cookies, std::string(kDataDir) + "/rating/seed.json", options);
    ASSERT_TRUE(sb);
  }

  std::unique_ptr<SandboxProcess> sb;
  CookieStore cookies;
  Shell shell;
};

}  // namespace rovanta::test
