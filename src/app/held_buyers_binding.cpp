#include "app/held_buyers_binding.h"

#include <QMenu>
#include <QMetaObject>

#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "config/held_buyer_commands.h"
#include "shell/context_menu.h"
#include "text/system_texts.h"

namespace rovanta {

HeldBuyersBinding::HeldBuyersBinding(Shell& shell, MainWindow& main) : shell_(shell), main_(main) {
  for (OrderListView* view : {main.超级列表框1, main.超级列表框2}) {
    view->ListModel()->ShowHeldBuyers(&shell.session.rules.heldBuyers);
  }
  // After the items already there; PopUpSystemMenu leaves items it does not know to their own
  // signals.
  main.系统->addSeparator();
  hold_ = main.系统->addAction(ToQString(Local(txt::kMenuHoldBuyer)));
  hold_->setObjectName(QStringLiteral("保留此买家"));
  release_ = main.系统->addAction(ToQString(Local(txt::kMenuReleaseBuyer)));
  release_->setObjectName(QStringLiteral("取消保留"));
  // The menu opens on the list ActiveListName names, with its selection.
  connect(main.系统, &QMenu::aboutToShow, this, [this] {
    hold_->setEnabled(Can保留此买家(shell_));
    release_->setEnabled(Can取消保留(shell_));
  });
  connect(hold_, &QAction::triggered, this, [this] { Run(On保留此买家Chosen); });
  connect(release_, &QAction::triggered, this, [this] { Run(On取消保留Chosen); });
}

HeldBuyersBinding::~HeldBuyersBinding() {
  for (OrderListView* view : {main_.超级列表框1, main_.超级列表框2}) view->ListModel()->ShowHeldBuyers(nullptr);
}

void HeldBuyersBinding::Run(void (*command)(Shell&)) {
  // After the menu's own event has ended, as the menu's other commands run.
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        command(shell_);
        for (OrderListView* view : {main_.超级列表框1, main_.超级列表框2}) view->ListModel()->HeldBuyersChanged();
      },
      Qt::QueuedConnection);
}

}  // namespace rovanta
