#pragma once
// The life of the process: the environment WebEngine needs and StartUp. The creation step and
// the close button are in shell/life_cycle.h.
#include <string>

namespace rovanta {

// The embedded engine's own version text (Chromium's, such as 102.0.5005.177).
std::string EmbeddedBrowserVersion();

// Before QApplication exists: WebEngine's sandbox cannot run as root, so for root only it is
// switched off; for every other user it stays on. Also the settings WebEngine needs.
void PrepareWebEngineEnvironment();

// The process entry: the main window over the program directory of the running executable;
// returns 0 when the message loop ends. ReleaseGlobals runs however the program ends.
int StartUp(int argc, char** argv);

}  // namespace rovanta
