#pragma once
// The main window's creation step and its close button: the two handlers of the program's life
// that need no display, so that they run in display-free tests.
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

class CookieStore;
class Registry;

// Main window created: HttpRequester over the shared cookie store (trusting the extra CA of
// endpoints.ini, writing its requests to the services' diagnostic log), then the browser feature values under the executable's file name, with
// `browserVersion` (the embedded engine's own version text) as the browser version read. No
// result is looked at.
void OnMainWindowCreated(Shell& shell, CookieStore& cookies, Registry& registry, std::string_view exeFileName,
                         std::string_view browserVersion);

// 超级按钮1 clicked: the marketplace cookies expire, then the program ends at once with exit
// code 0.
void On超级按钮1Clicked(Shell& shell);

}  // namespace rovanta
