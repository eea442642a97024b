#pragma once
// The two background timers of the main window: 时钟2 rates orders of 超级列表框1 whose days
// left have fallen below AutoRateDays; 时钟1 keeps the login in use.
#include <string_view>

#include "orders/rating_deadlines.h"  // the two timers' intervals
#include "rating/rating_commands.h"
#include "shell/shell.h"

namespace rovanta {

// The leading decimal number of a days-left text ("-0.3天" gives -0.3); 0 without one.
double LeadingDecimal(std::string_view text);

// 时钟2 fired: stop it, rate (good) every row of 超级列表框1 with a deal time whose days left are
// below AutoRateDays and remove those rows, refresh column 3 of the other dated rows, restart it.
void On时钟2Timer(Shell& shell, const Rater& rate = {});

// 时钟1 fired: one GET of the sold-items page, reply unread; re-armed with 600 000 ms.
void On时钟1Timer(Shell& shell);

}  // namespace rovanta
