#pragma once
// The lists' pop-up items "保留此买家" and "取消保留": the buyers of the selected rows of the
// remembered list are held (or no longer held) in the account's held-buyer file at once.
#include "shell/shell.h"

namespace rovanta {

// Each changes the file (under its lock) for the selected buyers it applies to, then takes the
// held buyers from the file, so that after a failed write the run holds what the file holds; a
// failure is told on the status bar in the configuration window's words.
void On保留此买家Chosen(Shell& shell);
void On取消保留Chosen(Shell& shell);

}  // namespace rovanta
