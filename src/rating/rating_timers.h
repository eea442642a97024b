#pragma once
// The two background timers of the main window: 时钟2 rates orders of 超级列表框1 whose days
// left have fallen below AutoRateDays; 时钟1 keeps the login in use.
#include "orders/rating_deadlines.h"  // the two timers' intervals
#include "rating/rating_commands.h"
#include "shell/shell.h"

namespace rovanta {

// Minutes before an order the marketplace refused is tried again, by refusals so far: 1, 5, 15,
// 60, then hourly. A failure of the transport starts the backoff again at its first step.
inline constexpr int kAutoRateBackoffMinutes[] = {1, 5, 15, 60};

// 时钟2 fired: stop it, rate (good, RateGood) every row of 超级列表框1 that DueNow says is due (a
// deal time whose days left, as shown to a tenth of a day, are below AutoRateDays; a buyer not
// held; no retry wait running) and remove the rows whose rating went through,
// refresh the days left of the other dated rows, restart it. A failed rating keeps its row, and the order is tried again after its
// backoff, as long as the marketplace does not say otherwise: however many days are left, until
// its form says it is rated (the row goes as rated) or its window closed (the row goes, given up).
// A rating that finds the login gone ends the run without counting, and the timer stays stopped.
// A run that rated anything, met an order's first failure or gave an order up sums it up in one
// tray balloon; a retry that fails again is not told again.
// A held buyer's orders (Session::rules.heldBuyers) are never rated here, only their days left
// refreshed; one in its last day is told after the run (rating/held_orders.h).
void On时钟2Timer(Shell& shell, const Rater& rate = {});

// 时钟1 fired: one GET of the sold-items page, re-armed with 600 000 ms unless the reply ended on
// the login host (the lost login is reported, and the timers stay stopped). A reply that failed
// or cannot be read puts the login in doubt; the login watch's check settles it.
void On时钟1Timer(Shell& shell);

}  // namespace rovanta
