#pragma once
// The whole application started in a test, with its program directory in `dir`: offline (a
// marketplace that is a closed port on loopback, nothing answers) or on the sandbox.
#include <memory>

#include "app/application.h"
#include "support/fakes.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"

namespace rovanta::test {

// The installation settings of such a marketplace, in dir.
inline void WriteOfflineEndpoints(const TempDir& dir) {
  TempDir::Write(dir.File("endpoints.ini"),
                 "[endpoints]\r\nhome=127.0.0.1:9\r\nlogin=127.0.0.1:9\r\nrating=127.0.0.1:9\r\n"
                 "cookie_domain=market.localhost\r\n");
}

inline ApplicationOptions OfflineOptions(const TempDir& dir, RecordingProgram& program) {
  ApplicationOptions options;
  options.programDir = dir.path();
  options.exeFileName = "rovanta-test";
  options.registryPath = dir.File("registry.ini");
  options.program = &program;
  return options;
}

// The application started with `dir` as its program directory, which holds its endpoints.ini.
inline std::unique_ptr<Application> StartApplicationIn(const TempDir& dir, RecordingProgram& program) {
  auto app = std::make_unique<Application>(OfflineOptions(dir, program));
  app->Start();
  return app;
}

inline std::unique_ptr<Application> StartOfflineApplication(const TempDir& dir, RecordingProgram& program) {
  WriteOfflineEndpoints(dir);
  return StartApplicationIn(dir, program);
}

// The same with the rating and trade hosts of `sb`, the seller logged in there. The browser's own
// pages (and the error page) stay on a closed port: only the handlers under test send requests.
inline std::unique_ptr<Application> StartApplicationOnSandbox(const TempDir& dir, RecordingProgram& program,
                                                             SandboxProcess& sb) {
  TempDir::Write(dir.File("endpoints.ini"),
                 "[endpoints]\r\nhome=127.0.0.1:9\r\nlogin=127.0.0.1:9\r\nerror=127.0.0.1:9\r\nrating=" +
                     sb.Host(SandboxHost::kRating) + "\r\ntrade=" + sb.Host(SandboxHost::kTrade) +
                     "\r\ncookie_domain=market.localhost\r\n[tls]\r\nca_file=" + sb.CaFile() + "\r\n");
  auto app = StartApplicationIn(dir, program);
  sb.LogInto(app->Cookies());
  return app;
}

}  // namespace rovanta::test
