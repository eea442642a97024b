#include "app/start_up.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <unistd.h>

#include <QApplication>

#include "app/application.h"
#include "config/program_dir.h"
#include "platform/diagnostic_log.h"

namespace rovanta {

std::string EmbeddedBrowserVersion() { return qWebEngineChromiumVersion(); }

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
  const std::string logPath = DiagnosticLogPathFrom(argc, argv);
  QApplication qtApp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // hidden in the tray is still running
  {
    ApplicationOptions options;
    options.programDir = ProgramDirectory();
    options.exeFileName = ExecutableFileName();
    options.logPath = logPath;
    Application app(options);
    if (!app.IsFirstCopy()) return 0;  // the copy already running shows its window instead
    app.Start();
    QApplication::exec();
    app.ReleaseAtExit();
  }
  return 0;
}

}  // namespace rovanta
