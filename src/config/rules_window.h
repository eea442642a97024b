#pragma once
// The window "评价规则" as a model: the threshold and the refresh interval with their "保存", the
// held buyers, the pool of good texts and the preview of what the auto-rater will do. What it
// knows of the held buyers' and the pool's files and of the plan comes through RulesHooks, so
// that the window does not care where they are kept or how the plan is made.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "config/config_window.h"
#include "shell/controls.h"
#include "shell/notifier.h"
#include "shell/shell.h"
#include "text/readings.h"

namespace rovanta {

// One line of the preview. Texts are local texts.
struct RulesPreviewEntry {
  DateTime when;       // the auto-rater's run that acts
  std::string number;  // 订单号
  std::string buyer;   // 买家
  std::string what;    // "好评：" + the text that will be sent, or "保留：" + when the window closes
  std::string why;     // "到期前 N 天", or "保留"
};

// After a held-buyer or pool list was handed to be stored: whether the change is in effect (when
// not, the window shows the list as it was), and the line for the seller (empty: stored).
struct RulesStored {
  bool inEffect = true;
  std::string line;
};

// What the window asks of the rest of the program. Any may be null: a null load gives an empty
// list, a null save keeps the change for the window only, a null preview shows nothing.
struct RulesHooks {
  std::function<std::vector<std::string>()> loadHeldBuyers;
  std::function<RulesStored(const std::vector<std::string>&)> saveHeldBuyers;
  std::function<std::vector<std::string>()> loadPool;
  std::function<RulesStored(const std::vector<std::string>&)> savePool;
  // What the auto-rater will do from `now` (the marketplace's clock) on, in time order.
  std::function<std::vector<RulesPreviewEntry>(const DateTime& now)> preview;
};

// A list of texts with at most one current row (-1: none).
class TextList : public Notifier {
 public:
  [[nodiscard]] const std::vector<std::string>& Items() const { return items_; }
  [[nodiscard]] int CurrentRow() const { return current_; }
  void SetItems(std::vector<std::string> items);
  // A row out of range means none.
  void SetCurrentRow(int row);

 private:
  std::vector<std::string> items_;
  int current_ = -1;
};

// The preview's entries as last computed.
class RulesPreview : public Notifier {
 public:
  [[nodiscard]] const std::vector<RulesPreviewEntry>& Entries() const { return entries_; }
  void Set(std::vector<RulesPreviewEntry> entries) {
    entries_ = std::move(entries);
    Notify();
  }

 private:
  std::vector<RulesPreviewEntry> entries_;
};

// The preview is computed again this long after the lists change (changes in a burst, such as a
// reading's rows, are taken together), and every minute otherwise.
inline constexpr int kRulesPreviewSoonMs = 500;
inline constexpr int kRulesPreviewEveryMs = 60'000;

struct RulesWindowModel {
  RulesWindowModel();

  WindowState window;        // title "评价规则"
  EditBox threshold;         // "自动评价时间": days, as 编辑框5 of the configuration window
  EditBox refreshInterval;   // "刷新间隔": minutes, 0 = no refresh
  Label saveLine;            // after "保存": "已保存", or what was not saved and why
  TextList heldBuyers;
  EditBox heldBuyerName;     // the name "添加" adds
  Label heldLine;            // after a change of the held buyers that was not stored as it is
  TextList pool;
  EditBox poolText;          // the text "添加" adds and "修改" puts in place of the current one
  Label poolLine;            // after a change of the pool that was not stored as it is
  Label poolEmpty;           // shown while the pool is empty: the one good text that is used
  RulesPreview preview;
  Timer previewTimer;        // the preview's next computation
  // Set when the window closed itself on creation (no seller logged in).
  bool closed = false;

  RulesHooks hooks;
  Subscription thresholdWatch;  // a threshold the configuration window stores is shown
};

// Window created: before a login the window closes itself; otherwise the threshold (as the
// configuration window shows it), the refresh interval, the held buyers, the pool and the preview
// are filled, and the preview timer runs.
void OnRulesWindowCreated(Shell& shell, RulesWindowModel& window);

// "保存": the threshold by the configuration window's rule (StoreAutoRateDays), then the refresh
// interval ("30" when empty) in the account's section; the session's refresh interval takes the
// new value, also when the file did not, and a refresh waiting at its regular interval waits the
// new one from now (none at 0). saveLine says "已保存" or the first store that failed.
void OnRulesSaveClicked(Shell& shell, RulesWindowModel& window);

// Held buyers: "添加" adds heldBuyerName's text (not empty, not listed yet) and empties the box;
// "删除" removes the current row. Each change goes to saveHeldBuyers at once.
void OnRulesAddHeldClicked(Shell& shell, RulesWindowModel& window);
void OnRulesRemoveHeldClicked(Shell& shell, RulesWindowModel& window);

// The pool: choosing a row puts its text into poolText; "添加" appends poolText's text (not
// empty) and empties the box, "修改" puts it in place of the current row, "删除" removes the
// current row, "上移" / "下移" swap it with its neighbour (the current row follows). Each change
// goes to savePool at once.
void OnRulesPoolRowChosen(Shell& shell, RulesWindowModel& window, int row);
void OnRulesAddPoolClicked(Shell& shell, RulesWindowModel& window);
void OnRulesEditPoolClicked(Shell& shell, RulesWindowModel& window);
void OnRulesRemovePoolClicked(Shell& shell, RulesWindowModel& window);
void OnRulesMovePoolClicked(Shell& shell, RulesWindowModel& window, int by);  // -1 up, +1 down

// 超级列表框1 or 超级列表框2 changed: the preview is computed again kRulesPreviewSoonMs from now.
void OnRulesListsChanged(RulesWindowModel& window);

// The preview timer fired: the preview is computed again, and again a minute from now.
void OnRulesPreviewTimer(Shell& shell, RulesWindowModel& window);

}  // namespace rovanta
