#pragma once
// What the tool did, as the status bar's tooltip and the tray tooltip's second line say it:
// "上次读取 HH:MM，下次 HH:MM；今天已自动评价 N 个，失败 M 个".
#include <string>

#include "shell/shell.h"

namespace rovanta {

// A reading of the lists has completed now.
void NoteReadingDone(Shell& shell);
// The next reading is planned `ms` from now; 0: none (the refresh is off).
void NoteNextReading(Shell& shell, int ms);
// The auto-rater rated (or failed on) `orderNumber` now. Counts orders, not attempts.
void NoteAutoRating(Shell& shell, const std::string& orderNumber, bool rated);

// The activity line (local text); the reading part is left out before the first reading, "下次"
// while the refresh is off.
[[nodiscard]] std::string ActivityLine(const Shell& shell);

// The status bar's tooltip is the activity line; the tray's is SellerNick and, on its second
// line, the lost login's text while it is lost, else the activity line.
void ShowActivity(Shell& shell);

}  // namespace rovanta
