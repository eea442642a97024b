#include "config/held_buyer_commands.h"

#include <string>
#include <vector>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "config/config_window.h"
#include "shell/context_menu.h"

namespace rovanta {

namespace {

void ChangeHeld(Shell& shell, bool hold) {
  const std::vector<std::string> buyers = SelectedBuyers(shell, !hold);
  if (buyers.empty()) return;
  const AccountFiles files = AccountFilesOf(shell);
  const Outcome written = hold ? files.AddHeldBuyers(buyers) : files.RemoveHeldBuyers(buyers);
  shell.session.rules.heldBuyers = files.ReadHeldBuyers();
  if (!written) shell.main.状态条1.SetText(1, NotSavedLine(files.HeldBuyersPath(), written.Error()));
}

}  // namespace

void On保留此买家Chosen(Shell& shell) { ChangeHeld(shell, true); }

void On取消保留Chosen(Shell& shell) { ChangeHeld(shell, false); }

}  // namespace rovanta
