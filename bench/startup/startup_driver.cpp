// Rovanta as a seller runs it, for the start-up figures: the same Application as the rovanta
// executable, with a scripted seller who logs in and passes the verification step.
//   startup_driver PROGRAM_DIR REGISTRY_FILE ACCOUNT PASSWORD [--start-only]
// Prints "loaded_ms=<epoch ms>" when the login page's document-loaded event has been handled,
// "filled_ms=<epoch ms>" when the lists have filled and "ready" a second later, then runs until
// it is ended. With --start-only it prints "ready" after the login page.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/application.h"
#include "support/browser_driver.h"
#include "app/start_up.h"
#include "app/web_browser.h"
#include "text/system_texts.h"

namespace {

void Print(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void PrintTime(const char* key) {
  std::printf("%s=%lld\n", key, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: startup_driver PROGRAM_DIR REGISTRY_FILE ACCOUNT PASSWORD [--start-only]\n");
    return 2;
  }
  const bool startOnly = argc > 5 && std::strcmp(argv[5], "--start-only") == 0;
  rovanta::PrepareWebEngineEnvironment();
  QApplication qtApp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  rovanta::ApplicationOptions options;
  options.programDir = argv[1];
  options.registryPath = argv[2];
  options.exeFileName = "rovanta";
  rovanta::Application app(options);
  const std::string account = argv[3];
  const std::string password = argv[4];

  auto status = [&](std::string_view text) { return app.ShellState().main.状态条1.Text(1) == rovanta::Local(text); };
  enum class Step { kLogin, kVerification, kReading, kDone } step = Step::kLogin;
  bool loginLoaded = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    rovanta::WebBrowser* browser = app.MainBrowser();
    switch (step) {
      case Step::kLogin:
        if (!loginLoaded) return;
        if (startOnly) {
          poll.stop();
          Print("ready");
          return;
        }
        step = Step::kVerification;
        poll.stop();  // the page is driven from here, outside the timer
        QTimer::singleShot(0, [&, browser] {
          rovanta::test::WaitFor([&] { return rovanta::test::ElementShown(browser->Page(), "J_StaticLogin"); });
          rovanta::test::TypeLoginAndSubmit(browser->Page(), account, password);
          poll.start();
        });
        return;
      case Step::kVerification:
        if (status(rovanta::txt::kEnterVerificationCode)) {
          step = Step::kReading;
          poll.stop();
          QTimer::singleShot(0, [&, browser] {
            rovanta::test::WaitFor([&] {
              return rovanta::test::RunJs(browser->Page(), "!!document.getElementById('J_CheckCode')").toBool();
            });
            rovanta::test::TypeShownSecurityCode(browser->Page());
            poll.start();
          });
          return;
        }
        if (!status(rovanta::txt::kReadingDone)) return;
        [[fallthrough]];
      case Step::kReading:
        if (!status(rovanta::txt::kReadingDone)) return;
        step = Step::kDone;
        poll.stop();
        PrintTime("filled_ms");
        QTimer::singleShot(1000, [] { Print("ready"); });
        return;
      case Step::kDone:
        return;
    }
  });
  app.Start();
  // The moment the login page's document-loaded event has been handled.
  QObject::connect(app.MainBrowser(), &rovanta::WebBrowser::documentLoadedDelivered, [&] {
    if (loginLoaded || !status(rovanta::txt::kStartedPleaseLogIn)) return;
    loginLoaded = true;
    PrintTime("loaded_ms");
  });
  poll.start();
  return QApplication::exec();
}
