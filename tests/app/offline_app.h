#pragma once
// The whole application started in a test, with its program directory in `dir` and a
// marketplace that is a closed port on loopback: nothing answers.
#include <memory>

#include "app/application.h"
#include "support/fakes.h"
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

inline std::unique_ptr<Application> StartOfflineApplication(const TempDir& dir, RecordingProgram& program) {
  WriteOfflineEndpoints(dir);
  auto app = std::make_unique<Application>(OfflineOptions(dir, program));
  app->Start();
  return app;
}

}  // namespace rovanta::test
