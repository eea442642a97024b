#pragma once
// The life of the process: StartUp, the main window's creation step and the close button.
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

class CookieStore;
class Registry;

// Main window created: HttpRequester over the shared cookie store (trusting the extra CA of
// endpoints.ini), then the browser feature values under the executable's file name, with the
// embedded engine's own version as the browser version read. No result is looked at.
void OnMainWindowCreated(Shell& shell, CookieStore& cookies, Registry& registry, std::string_view exeFileName);

// 超级按钮1 clicked: the marketplace cookies expire, then the program ends at once with exit
// code 0.
void On超级按钮1Clicked(Shell& shell);

// Before QApplication exists: WebEngine's sandbox cannot run as root, so for root only it is
// switched off; for every other user it stays on. Also the settings WebEngine needs.
void PrepareWebEngineEnvironment();

// The process entry: the main window over the program directory of the running executable;
// returns 0 when the message loop ends. ReleaseGlobals runs however the program ends.
int StartUp(int argc, char** argv);

}  // namespace rovanta
