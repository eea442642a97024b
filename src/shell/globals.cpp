#include "shell/globals.h"

namespace rovanta {

void ReleaseGlobals(Globals& globals) { globals = Globals{}; }

}  // namespace rovanta
