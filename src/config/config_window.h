#pragma once
// The configuration window ("系统配置") as a model: its five edit boxes with their entry rules,
// whether it has closed itself, and the handlers of its creation and its three buttons.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/controls.h"
#include "shell/notifier.h"
#include "shell/shell.h"

#include "platform/outcome.h"

namespace rovanta {

// An edit box's text (local text) and what the user may type into it.
class EditBox : public Notifier {
 public:
  enum class Entry {
    kAny,      // any text
    kInteger,  // ASCII digits only
    kDecimal,  // ASCII digits, "." and "-"
  };
  // A limit of 0 means none. maxBytes counts local-text bytes (a CR LF counts two), maxChars
  // characters (a double-byte character counts one).
  EditBox(Entry entry, bool multiLine, size_t maxBytes, size_t maxChars);

  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] bool Empty() const { return text_.empty(); }

  // The program sets the text: stored as given, without the limit that typing obeys.
  void SetText(std::string text);
  // The user typed or pasted: characters the box does not take are dropped, line breaks become
  // CR LF in a multi-line box (and are dropped in a one-line box), and the text is cut to the
  // limits without splitting a character or a CR LF pair. Returns the text now held.
  const std::string& Input(std::string_view typed);
  // The user typed or pasted `typed` at the caret, in place of any selection: `before` and
  // `after` are the text on either side of it. They are kept whole; of `typed`, read as by
  // Input, only the characters that still fit the limits beside them go in, so that a box at
  // its limit refuses the keystroke and a paste inserts what fits. Returns the caret's byte
  // position, just after what went in.
  size_t Replace(std::string_view before, std::string_view typed, std::string_view after);

  [[nodiscard]] Entry EntryRule() const { return entry_; }
  [[nodiscard]] bool MultiLine() const { return multiLine_; }
  [[nodiscard]] size_t MaxBytes() const { return maxBytes_; }
  [[nodiscard]] size_t MaxChars() const { return maxChars_; }

 private:
  Entry entry_;
  bool multiLine_;
  size_t maxBytes_;
  size_t maxChars_;
  std::string text_;
};

struct ConfigWindowModel {
  ConfigWindowModel();

  WindowState window;  // title "系统配置"
  EditBox 编辑框1;     // "订单号": order number of a preset
  EditBox 编辑框2;     // "内  容": preset bad-review text, at most 254 bytes
  EditBox 编辑框3;     // "通用好评", at most 255 bytes
  EditBox 编辑框4;     // "通用差评", at most 255 bytes
  EditBox 编辑框5;     // "自动评价时限": days, at most 3 characters
  // Below the controls: where the account files are, and after a store that did not reach its
  // file, that the change was not saved and why ("已保存" after a 提交配置 that did, else empty).
  Label filesLocation;
  Label saveFailure;
  // Set when the window closed itself on creation (no seller logged in); the app then
  // destroys the window at once.
  bool closed = false;
  // While open, a threshold another window stores is shown in 编辑框5.
  Subscription thresholdWatch;
};

// The line a window shows after a store that did not reach the file `pathUtf8` (UTF-8): empty
// when `written`; for an account name that cannot name the file, that the value is kept for the
// run; otherwise that it was not saved, naming the file and why.
[[nodiscard]] std::string StoreFailureLine(const Outcome& written, const std::string& pathUtf8);

// Stores the threshold as typed ("5" when empty) in the account's section of the settings file
// and its whole days in AutoRateDays, the latter also when the file did not take it. Returns
// StoreFailureLine's line. The caller then tells the other open windows
// (accountStorage.thresholdStored).
std::string StoreAutoRateDays(Shell& shell, const std::string& typed);

// Window created: before a login the window closes itself and nothing is read; otherwise the
// review texts and the threshold fill 编辑框3 to 编辑框5, and filesLocation names the account
// directory; while it is open, a threshold the rules window stores replaces 编辑框5's text.
void OnConfigWindowCreated(Shell& shell, ConfigWindowModel& window);

// 按钮13 "提交配置": threshold ("5" when empty), then the good and bad review texts when
// their fields are not empty. A setting whose file write fails keeps its old value in this run
// too, and saveFailure says which file and why; an account whose name cannot name a file keeps
// the new values for this run, and saveFailure says so; when every file took its value,
// saveFailure says "已保存".
void On按钮13Clicked(Shell& shell, ConfigWindowModel& window);

// 按钮12 "提交信息": stores 编辑框2 as the preset of order 编辑框1, then empties both. Does
// nothing when either is empty or 编辑框1 is not an order number (digits only). When the write
// fails both fields keep their text and saveFailure says why; presets kept in memory for the
// run are stored there, and saveFailure says so.
void On按钮12Clicked(Shell& shell, ConfigWindowModel& window);

// 按钮11 "查找": puts the preset of order 编辑框1 into 编辑框2; without a preset 编辑框2 keeps
// its text.
void On按钮11Clicked(Shell& shell, ConfigWindowModel& window);

// The line after a write of the account file at `pathUtf8` (UTF-8) that failed with `error` (an
// errno value or kNameUnusable): "修改未保存：无法写入 <file name>（<why>）".
[[nodiscard]] std::string NotSavedLine(const std::string& pathUtf8, int error);

}  // namespace rovanta
