#pragma once
// What the auto-rater's run does for held buyers' orders, which it never rates itself: the seller
// is told once when one is about to close.
#include "shell/shell.h"

namespace rovanta {

// Each listed held order of 超级列表框1 with less than 24 hours of its window left, and still
// open, gets one tray balloon per run of the program: "保留买家 <name> 的订单 <number> 将在 <h>
// 小时后到期，请手动评价。", h the whole hours left rounded down (0 in its last hour). Orders no
// longer listed are forgotten.
void WarnOfHeldOrdersDue(Shell& shell);

}  // namespace rovanta
