#pragma once
// The order lists' pop-up menu 系统 and its copy command. The menu's other item,
// "评价选中订单", is the rating engine's batch command; the app wires it there. Whether the
// held-buyer items apply is told here; their commands change the account's file
// (config/held_buyer_commands.h).
#include <string>
#include <vector>

#include "shell/shell.h"

namespace rovanta {

// The list that ActiveListName names ("超级列表1" / "超级列表2"), or null for any other value.
OrderList* ListNamed(Shell& shell, const std::string& activeListName);

// Context-menu request on a list: with no selected row nothing happens (ActiveListName stays);
// otherwise ActiveListName names the list and the menu pops up.
void On超级列表框1ContextMenu(Shell& shell);
void On超级列表框2ContextMenu(Shell& shell);

// Copies column 0 of the single selected row of the remembered list to the clipboard and
// reports it in the status bar; with no or several selected rows it does nothing.
void On复制订单号Chosen(Shell& shell);

// The buyers of the selected rows of the remembered list, each once, in row order; blank names
// left out. For "保留此买家" those not held (`held` false), for "取消保留" those held.
[[nodiscard]] std::vector<std::string> SelectedBuyers(Shell& shell, bool held);
// Each of the two items is enabled when it applies to at least one selected buyer.
[[nodiscard]] inline bool Can保留此买家(Shell& shell) { return !SelectedBuyers(shell, false).empty(); }
[[nodiscard]] inline bool Can取消保留(Shell& shell) { return !SelectedBuyers(shell, true).empty(); }

}  // namespace rovanta
