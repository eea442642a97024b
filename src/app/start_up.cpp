#include "app/start_up.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <unistd.h>

#include <QApplication>

#include "app/application.h"
#include "config/program_dir.h"
#include "cookies/expire_cookies.h"
#include "platform/browser_features.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "platform/registry.h"

namespace rovanta {

void OnMainWindowCreated(Shell& shell, CookieStore& cookies, Registry& registry, std::string_view exeFileName) {
  HttpOptions options;
  options.extraCaFile = shell.endpoints.caFile;
  shell.globals.HttpRequester = std::make_shared<HttpRequester>(cookies, options);
  registry.SetMachineString(kBrowserVersionValue, qWebEngineChromiumVersion());
  WriteBrowserFeatureValues(registry, exeFileName);
}

void On超级按钮1Clicked(Shell& shell) {
  if (shell.services.cookies) ExpireMarketplaceCookies(*shell.services.cookies, shell.endpoints.cookieDomain);
  if (shell.services.program) shell.services.program->ExitNow(0);
}

void PrepareWebEngineEnvironment() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Chromium logs every certificate it cannot verify on its own, the sandbox's too, before the
  // page is asked; only fatal messages unless the user chose engine flags of their own.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int StartUp(int argc, char** argv) {
  PrepareWebEngineEnvironment();
  QApplication qtApp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // hidden in the tray is still running
  {
    ApplicationOptions options;
    options.programDir = ProgramDirectory();
    options.exeFileName = ExecutableFileName();
    Application app(options);
    app.Start();
    QApplication::exec();
    app.ReleaseAtExit();
  }
  return 0;
}

}  // namespace rovanta
