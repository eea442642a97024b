#pragma once
// A Shell logged in to a freshly started marketplace sandbox, through the real HttpRequester and
// CookieStore: the endpoints and the trusted CA are the sandbox's, the seller's login cookies
// are in the store, and the request log starts empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "shell/shell.h"
#include "support/sandbox_process.h"

namespace rovanta::test {

// Starts the sandbox (its seed, and any further flags) and logs the seller in; nothing (and a test
// failure) when the sandbox does not start. `options` gets the sandbox's CA.
inline std::unique_ptr<SandboxProcess> LogInToSandbox(Shell& shell, CookieStore& cookies,
                                                      const SandboxProcess::Options& sandbox, HttpOptions options = {}) {
  auto sb = SandboxProcess::Start(sandbox);
  EXPECT_TRUE(sb) << "the sandbox did not start";
  if (!sb) return nullptr;
  shell.endpoints = sb->Endpoints();
  options.extraCaFile = sb->CaFile();
  shell.globals.HttpRequester = std::make_shared<HttpRequester>(cookies, options);
  sb->LogInto(cookies);
  sb->ClearLog();
  return sb;
}

inline std::unique_ptr<SandboxProcess> LogInToSandbox(Shell& shell, CookieStore& cookies, const std::string& seedFile = {},
                                                      HttpOptions options = {}) {
  SandboxProcess::Options sandbox;
  sandbox.seedFile = seedFile;
  return LogInToSandbox(shell, cookies, sandbox, options);
}

}  // namespace rovanta::test
