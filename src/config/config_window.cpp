#include "config/config_window.h"

#include "config/account_files.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool Takes(EditBox::Entry entry, char c) {
  switch (entry) {
    case EditBox::Entry::Any:
      return true;
    case EditBox::Entry::Integer:
      return c >= '0' && c <= '9';
    case EditBox::Entry::Decimal:
      return (c >= '0' && c <= '9') || c == '.' || c == '-';
  }
  return false;
}

AccountFiles FilesOf(const Shell& shell) { return AccountFiles(shell.programDir, shell.globals.SellerNick); }

}  // namespace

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
        if (!multiLine_ || entry_ != Entry::Any) continue;
        if (!room(2, 2)) return;  // the box counts a line break as two characters (CR LF)
        out += "\r\n";
        chars += 2;
        continue;
      }
      if (IsLeadByte(c) && i + 1 < from.size()) {
        i += 2;
        if (entry_ != Entry::Any) continue;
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
      编辑框1(EditBox::Entry::Integer, false, 0, 0),
      编辑框2(EditBox::Entry::Any, true, 254, 0),
      编辑框3(EditBox::Entry::Any, true, 255, 0),
      编辑框4(EditBox::Entry::Any, true, 255, 0),
      编辑框5(EditBox::Entry::Decimal, false, 0, 3) {}

void OnConfigWindowCreated(Shell& shell, ConfigWindowModel& window) {
  if (shell.globals.SellerNick.empty()) {
    window.closed = true;
    return;
  }
  window.编辑框3.SetText(shell.globals.GeneralGoodReview);
  window.编辑框4.SetText(shell.globals.GeneralBadReview);
  window.编辑框5.SetText(std::to_string(shell.globals.AutoRateDays));
}

void On按钮13Clicked(Shell& shell, ConfigWindowModel& window) {
  const AccountFiles files = FilesOf(shell);
  Globals& g = shell.globals;
  if (window.编辑框5.Empty()) {
    files.WriteAutoRateDaysText(Local(txt::kDefaultAutoRateDaysText));
    g.AutoRateDays = 5;
  } else {
    files.WriteAutoRateDaysText(window.编辑框5.Text());
    g.AutoRateDays = ReadInteger(window.编辑框5.Text());
  }
  if (!window.编辑框3.Empty()) {
    g.GeneralGoodReview = window.编辑框3.Text();
    files.WriteGoodReview(g.GeneralGoodReview);
  }
  if (!window.编辑框4.Empty()) {
    g.GeneralBadReview = window.编辑框4.Text();
    files.WriteBadReview(g.GeneralBadReview);
  }
}

void On按钮12Clicked(Shell& shell, ConfigWindowModel& window) {
  if (window.编辑框2.Empty() || window.编辑框1.Empty()) return;
  // The order number names an INI section: only an order number may, never "]" or a line break.
  if (!AllDigits(window.编辑框1.Text())) return;
  FilesOf(shell).WritePreset(window.编辑框1.Text(), window.编辑框2.Text());
  window.编辑框1.SetText({});
  window.编辑框2.SetText({});
}

void On按钮11Clicked(Shell& shell, ConfigWindowModel& window) {
  if (window.编辑框1.Empty()) return;
  const AccountFiles files = FilesOf(shell);
  const std::string& wanted = window.编辑框1.Text();
  for (const std::string& name : files.PresetSectionNames()) {
    if (name == wanted) window.编辑框2.SetText(files.ReadPreset(name));
  }
}

}  // namespace rovanta
