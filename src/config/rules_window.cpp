#include "config/rules_window.h"

#include <algorithm>
#include <utility>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "orders/rating_deadlines.h"
#include "shell/activity.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// The longest refresh interval the timer takes has five digits.
constexpr size_t kRefreshDigits = 5;

std::string DefaultRefreshText() { return std::to_string(kDefaultRefreshMinutes); }

void ComputePreview(Shell& shell, RulesWindowModel& window) {
  // The held buyers may have changed elsewhere too (the lists' menu): the window follows.
  if (window.hooks.loadHeldBuyers) {
    std::vector<std::string> held = window.hooks.loadHeldBuyers();
    if (held != window.heldBuyers.Items()) window.heldBuyers.SetItems(std::move(held));
  }
  window.preview.Set(window.hooks.preview ? window.hooks.preview(MarketClockOf(shell).Now())
                                          : std::vector<RulesPreviewEntry>{});
}

void ShowPoolEmpty(const Shell& shell, RulesWindowModel& window) {
  window.poolEmpty.SetCaption(Local(txt::kRulesPoolEmpty) + shell.globals.GeneralGoodReview);
  window.poolEmpty.SetVisible(window.pool.Items().empty());
}

// Hands the changed list to be stored; a change the store did not take is undone on screen, so
// that the list shows what is in effect.
void Store(Shell& shell, RulesWindowModel& window, TextList& list, Label& line, std::vector<std::string> before,
           const std::function<RulesStored(const std::vector<std::string>&)>& save) {
  const RulesStored stored = save ? save(list.Items()) : RulesStored{};
  if (!stored.inEffect) list.SetItems(std::move(before));
  line.SetCaption(stored.line);
  ShowPoolEmpty(shell, window);
  ComputePreview(shell, window);
}

void StorePool(Shell& shell, RulesWindowModel& window, std::vector<std::string> before) {
  Store(shell, window, window.pool, window.poolLine, std::move(before), window.hooks.savePool);
}

// A refresh waiting its regular interval waits the new one from now; a retry after a failed
// reading, a reading under way and a lost login keep their own timing.
void RearmRefresh(Shell& shell, int oldMs) {
  if (shell.session.login.IsLost() || shell.session.failedReadings > 0) return;
  if (shell.main.状态条1.DeadlineReaderRunning() || shell.main.时钟3.Interval() != oldMs) return;
  const int ms = RefreshIntervalMs(shell);
  if (ms == oldMs && ms == 0) return;
  shell.main.时钟3.SetInterval(ms);
  NoteNextReading(shell, ms);
  ShowActivity(shell);
}

}  // namespace

void TextList::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (current_ >= static_cast<int>(items_.size())) current_ = static_cast<int>(items_.size()) - 1;
  Notify();
}

void TextList::SetCurrentRow(int row) {
  current_ = row >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
  Notify();
}

RulesWindowModel::RulesWindowModel()
    : window(Local(txt::kMenuRules)),
      threshold(EditBox::Entry::kDecimal, false, 0, 3),
      refreshInterval(EditBox::Entry::kInteger, false, 0, kRefreshDigits),
      heldBuyerName(EditBox::Entry::kAny, false, 0, 0),
      poolText(EditBox::Entry::kAny, true, 255, 0),
      poolEmpty({}, false) {}

void OnRulesWindowCreated(Shell& shell, RulesWindowModel& window) {
  if (shell.globals.SellerNick.empty()) {
    window.closed = true;
    return;
  }
  window.threshold.SetText(std::to_string(shell.globals.AutoRateDays));
  window.refreshInterval.SetText(std::to_string(shell.session.refreshMinutes));
  window.heldBuyers.SetItems(window.hooks.loadHeldBuyers ? window.hooks.loadHeldBuyers() : std::vector<std::string>{});
  window.pool.SetItems(window.hooks.loadPool ? window.hooks.loadPool() : std::vector<std::string>{});
  ShowPoolEmpty(shell, window);
  window.thresholdWatch = shell.accountStorage.thresholdStored.Subscribe([&shell, &window] {
    if (shell.accountStorage.thresholdStored.By() != &window) {
      window.threshold.SetText(std::to_string(shell.globals.AutoRateDays));
    }
    ComputePreview(shell, window);
  });
  ComputePreview(shell, window);
  window.previewTimer.SetInterval(kRulesPreviewEveryMs);
}

void OnRulesSaveClicked(Shell& shell, RulesWindowModel& window) {
  std::string line = StoreAutoRateDays(shell, window.threshold.Text());
  const std::string minutes = window.refreshInterval.Empty() ? DefaultRefreshText() : window.refreshInterval.Text();
  const AccountFiles files = AccountFilesOf(shell);
  const Outcome written = files.WriteRefreshIntervalText(minutes);
  if (line.empty()) line = StoreFailureLine(written, files.SettingsPath());
  const int oldMs = RefreshIntervalMs(shell);
  shell.session.refreshMinutes = ReadInteger(minutes);
  RearmRefresh(shell, oldMs);
  window.saveLine.SetCaption(line.empty() ? Local(txt::kSaved) : line);
  shell.accountStorage.thresholdStored.Stored(&window);  // the preview follows here too
}

void OnRulesAddHeldClicked(Shell& shell, RulesWindowModel& window) {
  const std::string name = window.heldBuyerName.Text();
  if (name.empty()) return;
  std::vector<std::string> before = window.heldBuyers.Items();
  window.heldBuyerName.SetText({});
  if (std::find(before.begin(), before.end(), name) != before.end()) return;
  std::vector<std::string> after = before;
  after.push_back(name);
  window.heldBuyers.SetItems(std::move(after));
  Store(shell, window, window.heldBuyers, window.heldLine, std::move(before), window.hooks.saveHeldBuyers);
}

void OnRulesRemoveHeldClicked(Shell& shell, RulesWindowModel& window) {
  const int row = window.heldBuyers.CurrentRow();
  if (row < 0) return;
  std::vector<std::string> before = window.heldBuyers.Items();
  std::vector<std::string> after = before;
  after.erase(after.begin() + row);
  window.heldBuyers.SetItems(std::move(after));
  Store(shell, window, window.heldBuyers, window.heldLine, std::move(before), window.hooks.saveHeldBuyers);
}

void OnRulesPoolRowChosen(Shell&, RulesWindowModel& window, int row) {
  window.pool.SetCurrentRow(row);
  if (window.pool.CurrentRow() >= 0) window.poolText.SetText(window.pool.Items()[static_cast<size_t>(row)]);
}

void OnRulesAddPoolClicked(Shell& shell, RulesWindowModel& window) {
  if (window.poolText.Empty()) return;
  std::vector<std::string> before = window.pool.Items();
  std::vector<std::string> after = before;
  after.push_back(window.poolText.Text());
  window.poolText.SetText({});
  window.pool.SetItems(std::move(after));
  StorePool(shell, window, std::move(before));
}

void OnRulesEditPoolClicked(Shell& shell, RulesWindowModel& window) {
  const int row = window.pool.CurrentRow();
  if (row < 0 || window.poolText.Empty()) return;
  std::vector<std::string> before = window.pool.Items();
  std::vector<std::string> after = before;
  after[static_cast<size_t>(row)] = window.poolText.Text();
  window.pool.SetItems(std::move(after));
  StorePool(shell, window, std::move(before));
}

void OnRulesRemovePoolClicked(Shell& shell, RulesWindowModel& window) {
  const int row = window.pool.CurrentRow();
  if (row < 0) return;
  std::vector<std::string> before = window.pool.Items();
  std::vector<std::string> after = before;
  after.erase(after.begin() + row);
  window.pool.SetItems(std::move(after));
  window.pool.SetCurrentRow(-1);
  StorePool(shell, window, std::move(before));
}

void OnRulesMovePoolClicked(Shell& shell, RulesWindowModel& window, int by) {
  const int row = window.pool.CurrentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= static_cast<int>(window.pool.Items().size())) return;
  std::vector<std::string> before = window.pool.Items();
  std::vector<std::string> after = before;
  std::swap(after[static_cast<size_t>(row)], after[static_cast<size_t>(to)]);
  window.pool.SetItems(std::move(after));
  window.pool.SetCurrentRow(to);
  StorePool(shell, window, std::move(before));
}

void OnRulesListsChanged(RulesWindowModel& window) {
  if (window.previewTimer.Interval() == kRulesPreviewSoonMs) return;  // already coming
  window.previewTimer.SetInterval(kRulesPreviewSoonMs);
}

void OnRulesPreviewTimer(Shell& shell, RulesWindowModel& window) {
  ComputePreview(shell, window);
  window.previewTimer.SetInterval(kRulesPreviewEveryMs);
}

}  // namespace rovanta
