#include "config/account_files.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>

#include "config/program_dir.h"
#include "config/rule_files.h"
#include "platform/account_file_names.h"
#include "platform/atomic_file.h"
#include "platform/diagnostic_log.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "text/ascii.h"
#include "text/charset.h"
#include "text/readings.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

bool NameFitsSection(std::string_view nick) {
  size_t b = 0;
  while (b < nick.size() && static_cast<unsigned char>(nick[b]) <= 0x20) ++b;
  if (b == nick.size()) return false;
  return nick.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A link or a stranger's file in an account file's place is never read: a link to a private
// file would otherwise be posted as a review.
std::string ReadText(const std::string& path) {
  if (path.empty()) return {};
  return ReadOwnFile(path).content;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A file saved by an editor that writes UTF-8, as every Linux editor does, told apart by a marker:
// validity alone cannot tell (谢谢 in code page 936 is the valid UTF-8 "лл"). An INI file is UTF-8
// when a name the program knows in it appears in its UTF-8 form and none in its code-page-936 form
// (a name of ASCII only is the same in both and tells nothing).
bool IniIsUtf8(std::string_view content, std::initializer_list<std::string_view> knownLocalNames) {
  bool utf8Seen = false;
  for (std::string_view name : knownLocalNames) {
    const std::string utf8 = LocalToUtf8(name);
    if (name.empty() || utf8 == name) continue;
    if (content.find(name) != std::string_view::npos) return false;
    if (content.find(utf8) != std::string_view::npos) utf8Seen = true;
  }
  return utf8Seen;
}

// The content as local text: UTF-8 converted, its byte-order mark left out.
std::string FromUtf8(std::string_view content) {
  if (content.substr(0, kUtf8Mark.size()) == kUtf8Mark) content.remove_prefix(kUtf8Mark.size());
  return Utf8ToLocal(content);
}

void NoteUtf8(DiagnosticLog* log, std::string_view file) {
  if (log) log->Write("file", "read-as=utf-8 file=" + std::string(file) + " next-write=code-page-936");
}

// Nor replaced: the rename would swap the link for a file of ours without a word.
Outcome WriteText(const std::string& path, std::string_view text) {
  if (path.empty()) return Outcome::Failed(kNameUnusable);
  if (Outcome replaceable = OwnFileReplaceable(path); !replaceable) return replaceable;
  return WriteWholeFileAtomic(path, text, kPrivateFileMode);
}

// The content of an INI file as local text, whichever of the two encodings it was saved in.
std::string ReadIniContent(std::string content, std::initializer_list<std::string_view> known, DiagnosticLog* log,
                           std::string_view file) {
  if (!IniIsUtf8(content, known)) return content;
  NoteUtf8(log, file);
  return FromUtf8(content);
}

// The content of a bare text file as local text: UTF-8 when it starts with the byte-order mark.
std::string BareTextContent(std::string content, DiagnosticLog* log, std::string_view file) {
  if (content.substr(0, kUtf8Mark.size()) != kUtf8Mark) return content;
  NoteUtf8(log, file);
  return FromUtf8(content);
}

std::string ReadBareText(const std::string& path, DiagnosticLog* log, std::string_view file) {
  return BareTextContent(ReadText(path), log, file);
}

// Held over one read-modify-write of a file that other copies of the program may change too. The
// lock is on a file of its own beside it, "." + name + ".lock": each write renames a new inode
// into the file's place, so a lock on the file itself would hold nothing. Bounded: a holder that
// keeps it longer than kWaitMs makes this write fail instead of waiting on.
class ChangeLock {
 public:
  static constexpr int kWaitMs = 2000;

  explicit ChangeLock(const std::string& path) : lock_(LockPathOf(path), kWaitMs) {}
  [[nodiscard]] bool Busy() const { return lock_.HeldElsewhere(); }

 private:
  static std::string LockPathOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." + path + ".lock"
                                      : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lock";
  }
  FileLock lock_;  // a directory that takes no lock file takes no write either: the write says why
};

Outcome UpdateIni(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                  std::initializer_list<std::string_view> known, DiagnosticLog* log, std::string_view file) {
  if (!IniItemWritable(section, key, value)) return Outcome::Failed(EINVAL);
  const ChangeLock lock(path);
  if (lock.Busy()) return Outcome::Failed(EWOULDBLOCK);
  const OwnFile old = ReadOwnFile(path);
  // An existing file that cannot be read must not be replaced by what little we would write.
  if (old.state == OwnFileState::kRefused) return Outcome::Failed(EPERM);
  if (old.state == OwnFileState::kUnreadable) return Outcome::Failed(old.error != 0 ? old.error : EIO);
  // A UTF-8 file is stored in code page 936 again, as every file the program writes.
  const std::string content = ReadIniContent(old.content, known, log, file);
  return WriteText(path, IniWriteTo(content, section, key, value));
}

}  // namespace

AccountFiles::AccountFiles(std::string dir, std::string sellerNick)
    : dir_(std::move(dir)), sellerNick_(std::move(sellerNick)) {
  const bool dirKnown = !dir_.empty();
  filesUsable_ = dirKnown && FitOfAccountName(sellerNick_) == AccountNameFit::kFits;
  settingsUsable_ = dirKnown && NameFitsSection(sellerNick_);
  // "Conifg.ini" as a preset file stays shared with the settings, as it always was: presets are
  // sections named by order numbers and the settings sections named by accounts, each with a key
  // of its own, so neither reads the other.
  presetFileUsable_ = filesUsable_ && !AccountFileName(sellerNick_, AccountFile::kPresets).empty();
}

AccountFiles::AccountFiles(std::string dir, std::string sellerNick, PresetMemory& presets)
    : AccountFiles(std::move(dir), std::move(sellerNick)) {
  presetsRead_ = &presets;
  presetsWrite_ = &presets;
}

AccountFiles::AccountFiles(std::string dir, std::string sellerNick, const PresetMemory& presets)
    : AccountFiles(std::move(dir), std::move(sellerNick)) {
  presetsRead_ = &presets;
}

std::string AccountFiles::AccountPath(AccountFile file) const {
  if (!filesUsable_) return {};
  const std::string name = AccountFileName(sellerNick_, file);
  return name.empty() ? std::string() : JoinPath(dir_, name);
}

std::string AccountFiles::SettingsPath() const {
  if (dir_.empty()) return {};
  return JoinPath(dir_, txt::kSettingsFileName);
}
std::string AccountFiles::PresetPath() const {
  if (!presetFileUsable_) return {};
  return AccountPath(AccountFile::kPresets);
}
std::string AccountFiles::GoodReviewPath() const { return AccountPath(AccountFile::kGoodReview); }
std::string AccountFiles::BadReviewPath() const { return AccountPath(AccountFile::kBadReview); }

std::string AccountFiles::HeldBuyersPath() const { return AccountPath(AccountFile::kHeldBuyers); }
std::string AccountFiles::GoodReviewPoolPath() const { return AccountPath(AccountFile::kGoodReviewPool); }

std::string AccountFiles::ReadReview(const std::string& path, std::string_view file) const {
  return ReadBareText(path, log_, file);
}

std::string AccountFiles::ReadSettingsContent() const {
  return ReadIniContent(ReadText(SettingsPath()),
                        {sellerNick_, Local(txt::kKeyAutoRateDays), Local(txt::kKeyRefreshInterval),
                         Local(txt::kKeyGoodReviewPlace)},
                        log_, "settings");
}

Outcome AccountFiles::WriteSetting(std::string_view key, std::string_view text) const {
  if (!settingsUsable_) return Outcome::Failed(kNameUnusable);
  return UpdateIni(SettingsPath(), sellerNick_, key, text,
                   {sellerNick_, Local(txt::kKeyAutoRateDays), Local(txt::kKeyRefreshInterval),
                    Local(txt::kKeyGoodReviewPlace)},
                   log_, "settings");
}

std::string AccountFiles::ReadPresetContent() const {
  return ReadIniContent(ReadText(PresetPath()), {Local(txt::kKeyPresetText)}, log_, "presets");
}

std::string AccountFiles::ReadGoodReview() const { return ReadReview(GoodReviewPath(), "good-review"); }
Outcome AccountFiles::WriteGoodReview(std::string_view text) const { return WriteText(GoodReviewPath(), text); }
std::string AccountFiles::ReadBadReview() const { return ReadReview(BadReviewPath(), "bad-review"); }
Outcome AccountFiles::WriteBadReview(std::string_view text) const { return WriteText(BadReviewPath(), text); }

std::string AccountFiles::ReadAutoRateDaysText() const {
  if (!settingsUsable_) return {};
  return IniReadFrom(ReadSettingsContent(), sellerNick_, Local(txt::kKeyAutoRateDays));
}

std::string AccountFiles::ReadRefreshIntervalText() const {
  if (!settingsUsable_) return {};
  return IniReadFrom(ReadSettingsContent(), sellerNick_, Local(txt::kKeyRefreshInterval));
}

Outcome AccountFiles::WriteAutoRateDaysText(std::string_view text) const {
  return WriteSetting(Local(txt::kKeyAutoRateDays), text);
}

std::set<std::string> AccountFiles::ReadHeldBuyers() const {
  const std::vector<std::string> names = ParseHeldBuyers(ReadBareText(HeldBuyersPath(), log_, "held-buyers"));
  return {names.begin(), names.end()};
}

Outcome AccountFiles::AddHeldBuyers(const std::vector<std::string>& names) const {
  return ChangeHeldBuyers(names, true);
}

Outcome AccountFiles::RemoveHeldBuyers(const std::vector<std::string>& names) const {
  return ChangeHeldBuyers(names, false);
}

Outcome AccountFiles::ChangeHeldBuyers(const std::vector<std::string>& names, bool hold) const {
  const std::string path = HeldBuyersPath();
  if (path.empty()) return Outcome::Failed(kNameUnusable);
  if (hold && !std::all_of(names.begin(), names.end(), HeldBuyerNameWritable)) return Outcome::Failed(EINVAL);
  const ChangeLock lock(path);
  if (lock.Busy()) return Outcome::Failed(EWOULDBLOCK);
  const OwnFile old = ReadOwnFile(path);
  if (old.state == OwnFileState::kRefused) return Outcome::Failed(EPERM);
  if (old.state == OwnFileState::kUnreadable) return Outcome::Failed(old.error != 0 ? old.error : EIO);
  // A UTF-8 file is stored in code page 936 again, as every file the program writes.
  std::vector<std::string> held = ParseHeldBuyers(BareTextContent(old.content, log_, "held-buyers"));
  bool changed = false;
  for (const std::string& name : names) {
    const auto at = std::find(held.begin(), held.end(), name);
    if (hold && at == held.end()) {
      held.push_back(name);
      changed = true;
    } else if (!hold && at != held.end()) {
      held.erase(at);
      changed = true;
    }
  }
  if (!changed) return Outcome::Done();
  return WriteText(path, HeldBuyersContent(held));
}

std::vector<std::string> AccountFiles::ReadGoodReviewPool() const {
  return ParseGoodReviewPool(ReadBareText(GoodReviewPoolPath(), log_, "good-review-pool"));
}

Outcome AccountFiles::WriteGoodReviewPool(const std::vector<std::string>& texts) const {
  const std::string path = GoodReviewPoolPath();
  if (path.empty()) return Outcome::Failed(kNameUnusable);
  const std::optional<std::string> content = GoodReviewPoolContent(texts);
  if (!content) return Outcome::Failed(EINVAL);
  return WriteText(path, *content);
}

size_t AccountFiles::ReadGoodReviewPlace() const {
  if (!settingsUsable_) return 0;
  const int32_t place = ReadInteger(IniReadFrom(ReadSettingsContent(), sellerNick_, Local(txt::kKeyGoodReviewPlace)));
  return place > 0 ? static_cast<size_t>(place) : 0;
}

Outcome AccountFiles::WriteGoodReviewPlace(size_t place) const {
  return WriteSetting(Local(txt::kKeyGoodReviewPlace), std::to_string(place));
}

Outcome AccountFiles::WriteRefreshIntervalText(std::string_view text) const {
  return WriteSetting(Local(txt::kKeyRefreshInterval), text);
}

std::string AccountFiles::ReadPreset(std::string_view orderNumber) const {
  if (!presetFileUsable_) {
    if (!presetsRead_) return {};
    const auto it = presetsRead_->find(std::string(orderNumber));
    return it == presetsRead_->end() ? std::string() : it->second;
  }
  return IniReadFrom(ReadPresetContent(), orderNumber, Local(txt::kKeyPresetText));
}

Outcome AccountFiles::WritePreset(std::string_view orderNumber, std::string_view text) const {
  if (!presetFileUsable_) {
    if (!presetsWrite_ || orderNumber.empty()) return Outcome::Failed(kNameUnusable);
    // As the file would keep it: the first line only.
    (*presetsWrite_)[std::string(orderNumber)] = std::string(text.substr(0, text.find_first_of("\r\n")));
    return Outcome::Done();
  }
  return UpdateIni(PresetPath(), orderNumber, Local(txt::kKeyPresetText), text, {Local(txt::kKeyPresetText)}, log_,
                   "presets");
}

std::vector<std::string> AccountFiles::PresetSectionNames() const {
  if (!presetFileUsable_) {
    std::vector<std::string> names;
    if (presetsRead_) {
      for (const auto& [order, text] : *presetsRead_) names.push_back(order);
    }
    return names;
  }
  return IniSectionNamesFrom(ReadPresetContent());
}

std::string AccountFiles::RefusedPath() const {
  for (const std::string& path :
       {SettingsPath(), PresetPath(), GoodReviewPath(), BadReviewPath(), HeldBuyersPath(), GoodReviewPoolPath()}) {
    if (path.empty()) continue;
    const Outcome replaceable = OwnFileReplaceable(path);
    if (!replaceable && (replaceable.Error() == EPERM || replaceable.Error() == EISDIR)) return path;
  }
  return {};
}

}  // namespace rovanta
