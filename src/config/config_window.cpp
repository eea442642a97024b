#include "config/config_window.h"

#include <cerrno>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "text/ascii.h"
#include "text/charset.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool Takes(EditBox::Entry entry, char c) {
  switch (entry) {
    case EditBox::Entry::kAny:
      return true;
    case EditBox::Entry::kInteger:
      return IsAsciiDigit(c);
    case EditBox::Entry::kDecimal:
      return IsAsciiDigit(c) || c == '.' || c == '-';
  }
  return false;
}

std::string Reason(int error) {
  switch (error) {
    case EROFS:
      return Local(txt::kWhyReadOnly);
    case EACCES:
    case EPERM:
      return Local(txt::kWhyNoPermission);
    case ENOSPC:
      return Local(txt::kWhyDiskFull);
    case EDQUOT:
      return Local(txt::kWhyQuota);
    case ENOENT:
    case ENOTDIR:
      return Local(txt::kWhyNoDirectory);
    default:
      return Local(txt::kWhyOtherError) + std::to_string(error);
  }
}

std::string FileNameOf(const std::string& pathUtf8) { return Utf8ToLocal(pathUtf8.substr(pathUtf8.rfind('/') + 1)); }

std::string KeptForThisRun(const AccountFiles& files) {
  return Local(txt::kKeptForThisRun) + Local(files.Usable() ? txt::kWhyReservedName : txt::kWhyNameUnusable);
}

// The outcome of one store: the line for a write that failed (the first one, when several did),
// and whether the setting may change in memory (written, or kept for the run by design).
class StoreOutcome {
 public:
  bool Take(const Outcome& written, const std::string& pathUtf8) {
    Note(StoreFailureLine(written, pathUtf8));
    return written || written.Error() == kNameUnusable;
  }
  void Note(std::string line) {
    if (line_.empty()) line_ = std::move(line);  // an empty line leaves it empty
  }
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
};

}  // namespace

std::string NotSavedLine(const std::string& pathUtf8, int error) {
  if (error == kNameUnusable) return Local(txt::kNotSaved) + Local(txt::kWhyNameUnusable);
  return Local(txt::kNotSaved) + Local(txt::kCannotWrite) + FileNameOf(pathUtf8) + Local("（") + Reason(error) +
         Local("）");
}

std::string StoreFailureLine(const Outcome& written, const std::string& pathUtf8) {
  if (written) return {};
  if (written.Error() == kNameUnusable) return Local(txt::kKeptForThisRun) + Local(txt::kWhyNameUnusable);
  return NotSavedLine(pathUtf8, written.Error());
}

std::string StoreAutoRateDays(Shell& shell, const std::string& typed) {
  const AccountFiles files = AccountFilesOf(shell);
  const bool noDays = typed.empty();
  const std::string days = noDays ? Local(txt::kDefaultAutoRateDaysText) : typed;
  // The run takes the new value even when the file could not be written; the line tells the
  // seller that it will not survive a restart.
  const Outcome written = files.WriteAutoRateDaysText(days);
  shell.globals.AutoRateDays = noDays ? 5 : ReadInteger(days);
  return StoreFailureLine(written, files.SettingsPath());
}

EditBox::EditBox(Entry entry, bool multiLine, size_t maxBytes, size_t maxChars)
    : entry_(entry), multiLine_(multiLine), maxBytes_(maxBytes), maxChars_(maxChars) {}

void EditBox::SetText(std::string text) {
  text_ = std::move(text);
  Notify();
}

const std::string& EditBox::Input(std::string_view typed) {
  Replace({}, typed, {});
  return text_;
}

size_t EditBox::Replace(std::string_view before, std::string_view typed, std::string_view after) {
  // Split into characters first so that neither a double-byte character nor CR LF is cut.
  // `room` says whether one more character of `addBytes` bytes and `addChars` characters fits.
  auto read = [this](std::string_view from, std::string& out, size_t& chars, auto room) {
    for (size_t i = 0; i < from.size();) {
      const unsigned char c = static_cast<unsigned char>(from[i]);
      if (c == '\r' || c == '\n') {
        // CR LF, a lone CR and a lone LF are each one line break.
        const size_t len = (c == '\r' && i + 1 < from.size() && from[i + 1] == '\n') ? 2 : 1;
        i += len;
        if (!multiLine_ || entry_ != Entry::kAny) continue;
        if (!room(2, 2)) return;  // the box counts a line break as two characters (CR LF)
        out += "\r\n";
        chars += 2;
        continue;
      }
      if (IsLeadByte(c) && i + 1 < from.size()) {
        i += 2;
        if (entry_ != Entry::kAny) continue;
        if (!room(2, 1)) return;
        out.append(from.substr(i - 2, 2));
        ++chars;
        continue;
      }
      ++i;
      if (!Takes(entry_, static_cast<char>(c))) continue;
      if (IsLeadByte(c)) continue;  // a lone lead byte at the end is no character
      if (!room(1, 1)) return;
      out.push_back(static_cast<char>(c));
      ++chars;
    }
  };
  auto always = [](size_t, size_t) { return true; };
  std::string head, tail;
  size_t chars = 0, tailChars = 0;
  read(before, head, chars, always);
  read(after, tail, tailChars, always);
  // The limits bound what the user adds; a longer text the program set stays as it is.
  read(typed, head, chars, [&](size_t addBytes, size_t addChars) {
    return (maxBytes_ == 0 || head.size() + addBytes + tail.size() <= maxBytes_) &&
           (maxChars_ == 0 || chars + addChars + tailChars <= maxChars_);
  });
  const size_t caret = head.size();
  text_ = std::move(head) + tail;
  Notify();
  return caret;
}

ConfigWindowModel::ConfigWindowModel()
    : window(Local(txt::kConfigTitle)),
      编辑框1(EditBox::Entry::kInteger, false, 0, 0),
      编辑框2(EditBox::Entry::kAny, true, 254, 0),
      编辑框3(EditBox::Entry::kAny, true, 255, 0),
      编辑框4(EditBox::Entry::kAny, true, 255, 0),
      编辑框5(EditBox::Entry::kDecimal, false, 0, 3) {}

void OnConfigWindowCreated(Shell& shell, ConfigWindowModel& window) {
  if (shell.globals.SellerNick.empty()) {
    window.closed = true;
    return;
  }
  window.编辑框3.SetText(shell.globals.GeneralGoodReview);
  window.编辑框4.SetText(shell.globals.GeneralBadReview);
  window.编辑框5.SetText(std::to_string(shell.globals.AutoRateDays));
  window.thresholdWatch = shell.accountStorage.thresholdStored.Subscribe([&shell, &window] {
    if (shell.accountStorage.thresholdStored.By() != &window) window.编辑框5.SetText(std::to_string(shell.globals.AutoRateDays));
  });
  window.filesLocation.SetCaption(Local(txt::kFilesAt) + Utf8ToLocal(AccountDataDir(shell)));
}

void On按钮13Clicked(Shell& shell, ConfigWindowModel& window) {
  const AccountFiles files = AccountFilesOf(shell);
  Globals& g = shell.globals;
  StoreOutcome outcome;
  // The run takes the new values even when a file could not be written; the line below the
  // controls tells the seller that they will not survive a restart.
  outcome.Note(StoreAutoRateDays(shell, window.编辑框5.Text()));
  if (!window.编辑框3.Empty()) {
    outcome.Take(files.WriteGoodReview(window.编辑框3.Text()), files.GoodReviewPath());
    g.GeneralGoodReview = window.编辑框3.Text();
  }
  if (!window.编辑框4.Empty()) {
    outcome.Take(files.WriteBadReview(window.编辑框4.Text()), files.BadReviewPath());
    g.GeneralBadReview = window.编辑框4.Text();
  }
  window.saveFailure.SetCaption(outcome.Line().empty() ? Local(txt::kSaved) : outcome.Line());
  // Once the good text too is in place: the rules window's preview shows it.
  shell.accountStorage.thresholdStored.Stored(&window);
}

void On按钮12Clicked(Shell& shell, ConfigWindowModel& window) {
  if (window.编辑框2.Empty() || window.编辑框1.Empty()) return;
  // The order number names an INI section: only an order number may, never "]" or a line break.
  if (!AllAsciiDigits(window.编辑框1.Text())) return;
  const AccountFiles files = AccountFilesOf(shell);
  StoreOutcome outcome;
  if (!outcome.Take(files.WritePreset(window.编辑框1.Text(), window.编辑框2.Text()), files.PresetPath())) {
    window.saveFailure.SetCaption(outcome.Line());  // both fields keep what was not saved
    return;
  }
  if (files.PresetsInMemory()) outcome.Note(KeptForThisRun(files));
  window.saveFailure.SetCaption(outcome.Line());
  window.编辑框1.SetText({});
  window.编辑框2.SetText({});
}

void On按钮11Clicked(Shell& shell, ConfigWindowModel& window) {
  if (window.编辑框1.Empty()) return;
  const AccountFiles files = AccountFilesOf(shell);
  const std::string& wanted = window.编辑框1.Text();
  for (const std::string& name : files.PresetSectionNames()) {
    if (name == wanted) window.编辑框2.SetText(files.ReadPreset(name));
  }
}

}  // namespace rovanta
