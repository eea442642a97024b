#pragma once
// Buyers whose orders the auto-rater leaves to the seller (Session::rules.heldBuyers), as the
// lists and the rows leaving them see them.
#include <optional>
#include <string>

#include "shell/shell.h"

namespace rovanta {

// Names are compared exactly as the list shows them; a blank name is nobody's.
[[nodiscard]] bool IsHeldBuyer(const Session& session, const std::string& buyer);

// Hours left in the rating window of row `row` of 超级列表框1 on the marketplace's clock (negative
// once it has closed); none for a row without a deal time.
[[nodiscard]] std::optional<double> HoursLeft(const Shell& shell, const OrderList& list, int row);

// Row `row` of `list` is about to leave the lists without a rating: when it is a held buyer's
// order of 超级列表框1 whose window has closed, the session's heldOrderClosed hears of it.
void NoteRowLeavingUnrated(Shell& shell, const OrderList& list, int row);

}  // namespace rovanta
