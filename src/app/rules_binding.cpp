#include "app/rules_binding.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <cstdio>
#include <set>

#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "app/rules_dialog.h"
#include "app/timer_binding.h"
#include "config/account_dir.h"
#include "config/account_files.h"
#include "config/config_window.h"
#include "rating/rating_commands.h"
#include "rating/rating_plan.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

std::string TimeText(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

RulesPreviewEntry EntryOf(const PlannedRating& step) {
  RulesPreviewEntry e;
  e.when = step.when;
  e.number = step.orderNumber;
  e.buyer = step.buyer;
  e.what = step.action == PlanAction::kGood ? Local(txt::kRulesWhatGood) + step.text
                                            : Local(txt::kRulesWhatHeld) + TimeText(step.windowCloses) +
                                                  Local(txt::kRulesWindowCloses);
  e.why = step.rule;
  return e;
}

// The held buyers as the window lists them, changed in the file (under its lock) and then read
// back, so that the session holds what the file holds even when the write failed.
RulesStored StoreHeldBuyers(Shell& shell, const std::vector<std::string>& items) {
  const AccountFiles files = AccountFilesOf(shell);
  std::set<std::string>& held = shell.session.rules.heldBuyers;
  const std::set<std::string> wanted(items.begin(), items.end());
  std::vector<std::string> added, removed;
  for (const std::string& name : wanted) {
    if (!held.contains(name)) added.push_back(name);
  }
  for (const std::string& name : held) {
    if (!wanted.contains(name)) removed.push_back(name);
  }
  Outcome written;
  if (!added.empty()) written = files.AddHeldBuyers(added);
  if (written && !removed.empty()) written = files.RemoveHeldBuyers(removed);
  held = files.ReadHeldBuyers();
  // Nothing is kept for the run when the file cannot be named: the held set is the file's.
  return {written.Ok(), written ? std::string() : NotSavedLine(files.HeldBuyersPath(), written.Error())};
}

RulesStored StorePool(Shell& shell, const std::vector<std::string>& items) {
  const AccountFiles files = AccountFilesOf(shell);
  const Outcome written = files.WriteGoodReviewPool(items);
  if (written) shell.session.rules.goodPool = items;
  return {written.Ok(), StoreFailureLine(written, files.GoodReviewPoolPath())};
}

}  // namespace

std::vector<RulesPreviewEntry> PreviewOfList(const Shell& shell, const DateTime& now) {
  std::vector<PlanOrder> orders;
  const OrderList& list = shell.main.超级列表框1;
  orders.reserve(static_cast<size_t>(list.RowCount()));
  for (int r = 0; r < list.RowCount(); ++r) orders.push_back(PlanOrderOf(list.At(r)));
  // The rules the auto-rater decides by, so that the preview shows what it will do.
  const RatingRules rules = RatingRulesOf(shell);
  // The auto-rater's next run, due on the shell's clock, moved onto the marketplace's.
  std::optional<DateTime> nextRun;
  if (shell.session.autoRateDue && shell.main.时钟2.Interval() > 0) {
    const double days = DaysBetween(*shell.session.autoRateDue, ClockOf(shell).Now());
    nextRun = AddSeconds(now, static_cast<int64_t>(days * 86400 + (days < 0 ? -0.5 : 0.5)));
  }
  std::vector<RulesPreviewEntry> entries;
  for (const PlannedRating& step : PlanRatings(orders, rules, static_cast<int64_t>(shell.session.rules.goodPoolPlace), now,
                                                       kPreviewHorizonSeconds, nextRun)) {
    entries.push_back(EntryOf(step));
  }
  return entries;
}

RulesBinding::RulesBinding(Shell& shell, MainWindow& main, QMenu& trayMenu) : shell_(shell), main_(main) {
  menuItem_ = main.系统->addAction(ToQString(Local(txt::kMenuRules)));
  menuItem_->setObjectName(QStringLiteral("评价规则"));
  connect(menuItem_, &QAction::triggered, this, [this] {
    // After the menu's own event has ended, as the menu's other commands run.
    QMetaObject::invokeMethod(this, [this] { OpenWindow(); }, Qt::QueuedConnection);
  });
  trayItem_ = trayMenu.addAction(ToQString(Local(txt::kMenuRules)));
  trayItem_->setObjectName(QStringLiteral("评价规则"));
  connect(trayItem_, &QAction::triggered, this, [this] { OpenWindow(); });
}

RulesBinding::~RulesBinding() {
  for (const QMetaObject::Connection& c : listWatch_) disconnect(c);
  timer_.reset();
  window_.reset();
  model_.reset();
}

void RulesBinding::OpenWindow() {
  if (window_) {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    return;
  }
  auto model = std::make_unique<RulesWindowModel>();
  Shell& shell = shell_;
  model->hooks.loadHeldBuyers = [&shell] {
    const std::set<std::string>& held = shell.session.rules.heldBuyers;
    return std::vector<std::string>(held.begin(), held.end());
  };
  model->hooks.saveHeldBuyers = [this, &shell](const std::vector<std::string>& items) {
    RulesStored stored = StoreHeldBuyers(shell, items);
    for (OrderListView* view : {main_.超级列表框1, main_.超级列表框2}) view->ListModel()->HeldBuyersChanged();
    return stored;
  };
  model->hooks.loadPool = [&shell] { return shell.session.rules.goodPool; };
  model->hooks.savePool = [&shell](const std::vector<std::string>& items) { return StorePool(shell, items); };
  model->hooks.preview = [&shell](const DateTime& now) { return PreviewOfList(shell, now); };
  OnRulesWindowCreated(shell, *model);
  if (model->closed) return;
  RulesWindowModel& m = *model;
  model_ = std::move(model);
  window_ = std::make_unique<RulesDialog>(m);
  RulesDialog::Handlers h;
  h.saveClicked = [&shell, &m] { OnRulesSaveClicked(shell, m); };
  h.addHeldClicked = [&shell, &m] { OnRulesAddHeldClicked(shell, m); };
  h.removeHeldClicked = [&shell, &m] { OnRulesRemoveHeldClicked(shell, m); };
  h.heldRowChosen = [&m](int row) { m.heldBuyers.SetCurrentRow(row); };
  h.poolRowChosen = [&shell, &m](int row) { OnRulesPoolRowChosen(shell, m, row); };
  h.addPoolClicked = [&shell, &m] { OnRulesAddPoolClicked(shell, m); };
  h.editPoolClicked = [&shell, &m] { OnRulesEditPoolClicked(shell, m); };
  h.removePoolClicked = [&shell, &m] { OnRulesRemovePoolClicked(shell, m); };
  h.movePoolClicked = [&shell, &m](int by) { OnRulesMovePoolClicked(shell, m, by); };
  // Closed: the window and its model go once the close event has returned.
  h.closed = [this] { QMetaObject::invokeMethod(this, [this] { CloseWindow(); }, Qt::QueuedConnection); };
  window_->SetHandlers(std::move(h));
  timer_ = std::make_unique<TimerBinding>(m.previewTimer, [&shell, &m] { OnRulesPreviewTimer(shell, m); });
  for (OrderListView* view : {main_.超级列表框1, main_.超级列表框2}) {
    QAbstractItemModel* rows = view->ListModel();
    auto changed = [&m] { OnRulesListsChanged(m); };
    listWatch_.push_back(connect(rows, &QAbstractItemModel::rowsInserted, this, changed));
    listWatch_.push_back(connect(rows, &QAbstractItemModel::rowsRemoved, this, changed));
    listWatch_.push_back(connect(rows, &QAbstractItemModel::dataChanged, this, changed));
    listWatch_.push_back(connect(rows, &QAbstractItemModel::modelReset, this, changed));
    listWatch_.push_back(connect(rows, &QAbstractItemModel::layoutChanged, this, changed));
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void RulesBinding::CloseWindow() {
  // A window opened again since its close was asked for stays.
  if (window_ && window_->isVisible()) return;
  for (const QMetaObject::Connection& c : listWatch_) disconnect(c);
  listWatch_.clear();
  timer_.reset();
  window_.reset();
  model_.reset();
}

}  // namespace rovanta
