#pragma once
// Held buyers in the running program: both lists draw a held buyer's rows muted, and the pop-up
// menu 系统 ends with "保留此买家" and "取消保留", each enabled when it applies to a selected
// buyer of the list it was opened on.
#include <QObject>

#include "shell/shell.h"

class QAction;

namespace rovanta {

class MainWindow;

class HeldBuyersBinding : public QObject {
  Q_OBJECT
 public:
  HeldBuyersBinding(Shell& shell, MainWindow& main);
  ~HeldBuyersBinding() override;

  QAction* HoldItem() const { return hold_; }
  QAction* ReleaseItem() const { return release_; }

 private:
  void Run(void (*command)(Shell&));

  Shell& shell_;
  MainWindow& main_;
  QAction* hold_ = nullptr;
  QAction* release_ = nullptr;
};

}  // namespace rovanta
