#include "shell/context_menu.h"

#include <unordered_set>

#include "shell/held_buyers.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

void OpenMenuFor(Shell& shell, const OrderList& list, std::string_view listNameUtf8) {
  if (list.SelectedCount() == 0) return;
  shell.globals.ActiveListName = Local(listNameUtf8);
  if (shell.services.windows) shell.services.windows->PopUpSystemMenu();
}

}  // namespace

OrderList* ListNamed(Shell& shell, const std::string& activeListName) {
  if (activeListName == Local(txt::kList1Name)) return &shell.main.超级列表框1;
  if (activeListName == Local(txt::kList2Name)) return &shell.main.超级列表框2;
  return nullptr;
}

void On超级列表框1ContextMenu(Shell& shell) { OpenMenuFor(shell, shell.main.超级列表框1, txt::kList1Name); }

void On超级列表框2ContextMenu(Shell& shell) { OpenMenuFor(shell, shell.main.超级列表框2, txt::kList2Name); }

void On复制订单号Chosen(Shell& shell) {
  OrderList* list = ListNamed(shell, shell.globals.ActiveListName);
  if (!list || list->SelectedCount() != 1) return;
  std::string orderNumber = list->At(list->CurrentRow()).number;
  if (shell.services.clipboard) shell.services.clipboard->SetText(orderNumber);
  shell.main.状态条1.SetText(1, orderNumber + Local(txt::kCopiedSuffix));
}

std::vector<std::string> SelectedBuyers(Shell& shell, bool held) {
  std::vector<std::string> buyers;
  std::unordered_set<std::string> seen;
  const OrderList* list = ListNamed(shell, shell.globals.ActiveListName);
  if (!list) return buyers;
  for (int row : list->SelectedRows()) {
    const std::string& buyer = list->At(row).buyer;
    if (buyer.empty() || IsHeldBuyer(shell.session, buyer) != held) continue;
    if (seen.insert(buyer).second) buyers.push_back(buyer);
  }
  return buyers;
}

}  // namespace rovanta
