#include "config/account_files.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>

#include "config/program_dir.h"
#include "platform/account_file_names.h"
#include "platform/atomic_file.h"
#include "platform/diagnostic_log.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "text/ascii.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

bool NameFitsSection(std::string_view nick) {
  size_t b = 0;
  while (b < nick.size() && static_cast<unsigned char>(nick[b]) <= 0x20) ++b;
  if (b == nick.size()) return false;
  return nick.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool Refuse(int* error, int code) {
  if (error) *error = code;
  return false;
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
bool WriteText(const std::string& path, std::string_view text, int* error) {
  if (path.empty()) return Refuse(error, kNameUnusable);
  if (!OwnFileReplaceable(path, error)) return false;
  return WriteWholeFileAtomic(path, text, error, kPrivateFileMode);
}

// The content of an INI file as local text, whichever of the two encodings it was saved in.
std::string ReadIniContent(std::string content, std::initializer_list<std::string_view> known, DiagnosticLog* log,
                           std::string_view file) {
  if (!IniIsUtf8(content, known)) return content;
  NoteUtf8(log, file);
  return FromUtf8(content);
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

bool UpdateIni(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
               std::initializer_list<std::string_view> known, DiagnosticLog* log, std::string_view file, int* error) {
  if (!IniItemWritable(section, key, value)) return Refuse(error, EINVAL);
  const ChangeLock lock(path);
  if (lock.Busy()) return Refuse(error, EWOULDBLOCK);
  const OwnFile old = ReadOwnFile(path);
  // An existing file that cannot be read must not be replaced by what little we would write.
  if (old.state == OwnFileState::kRefused) return Refuse(error, EPERM);
  if (old.state == OwnFileState::kUnreadable) return Refuse(error, old.error != 0 ? old.error : EIO);
  // A UTF-8 file is stored in code page 936 again, as every file the program writes.
  const std::string content = ReadIniContent(old.content, known, log, file);
  return WriteText(path, IniWriteTo(content, section, key, value), error);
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

std::string AccountFiles::ReadReview(const std::string& path, std::string_view file) const {
  std::string content = ReadText(path);
  if (content.substr(0, kUtf8Mark.size()) != kUtf8Mark) return content;
  NoteUtf8(log_, file);
  return FromUtf8(content);
}

std::string AccountFiles::ReadSettingsContent() const {
  return ReadIniContent(ReadText(SettingsPath()), {sellerNick_, Local(txt::kKeyAutoRateDays), Local(txt::kKeyRefreshInterval)},
                        log_, "settings");
}

std::string AccountFiles::ReadPresetContent() const {
  return ReadIniContent(ReadText(PresetPath()), {Local(txt::kKeyPresetText)}, log_, "presets");
}

std::string AccountFiles::ReadGoodReview() const { return ReadReview(GoodReviewPath(), "good-review"); }
bool AccountFiles::WriteGoodReview(std::string_view text, int* error) const {
  return WriteText(GoodReviewPath(), text, error);
}
std::string AccountFiles::ReadBadReview() const { return ReadReview(BadReviewPath(), "bad-review"); }
bool AccountFiles::WriteBadReview(std::string_view text, int* error) const {
  return WriteText(BadReviewPath(), text, error);
}

std::string AccountFiles::ReadAutoRateDaysText() const {
  if (!settingsUsable_) return {};
  return IniReadFrom(ReadSettingsContent(), sellerNick_, Local(txt::kKeyAutoRateDays));
}

std::string AccountFiles::ReadRefreshIntervalText() const {
  if (!settingsUsable_) return {};
  return IniReadFrom(ReadSettingsContent(), sellerNick_, Local(txt::kKeyRefreshInterval));
}

bool AccountFiles::WriteAutoRateDaysText(std::string_view text, int* error) const {
  if (!settingsUsable_) return Refuse(error, kNameUnusable);
  return UpdateIni(SettingsPath(), sellerNick_, Local(txt::kKeyAutoRateDays), text,
                   {sellerNick_, Local(txt::kKeyAutoRateDays), Local(txt::kKeyRefreshInterval)}, log_, "settings", error);
}

bool AccountFiles::WriteRefreshIntervalText(std::string_view text, int* error) const {
  if (!settingsUsable_) return Refuse(error, kNameUnusable);
  return UpdateIni(SettingsPath(), sellerNick_, Local(txt::kKeyRefreshInterval), text,
                   {sellerNick_, Local(txt::kKeyAutoRateDays), Local(txt::kKeyRefreshInterval)}, log_, "settings", error);
}

std::string AccountFiles::ReadPreset(std::string_view orderNumber) const {
  if (!presetFileUsable_) {
    if (!presetsRead_) return {};
    const auto it = presetsRead_->find(std::string(orderNumber));
    return it == presetsRead_->end() ? std::string() : it->second;
  }
  return IniReadFrom(ReadPresetContent(), orderNumber, Local(txt::kKeyPresetText));
}

bool AccountFiles::WritePreset(std::string_view orderNumber, std::string_view text, int* error) const {
  if (!presetFileUsable_) {
    if (!presetsWrite_ || orderNumber.empty()) return Refuse(error, kNameUnusable);
    // As the file would keep it: the first line only.
    (*presetsWrite_)[std::string(orderNumber)] = std::string(text.substr(0, text.find_first_of("\r\n")));
    return true;
  }
  return UpdateIni(PresetPath(), orderNumber, Local(txt::kKeyPresetText), text, {Local(txt::kKeyPresetText)}, log_,
                   "presets", error);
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
  for (const std::string& path : {SettingsPath(), PresetPath(), GoodReviewPath(), BadReviewPath()}) {
    int error = 0;
    if (!path.empty() && !OwnFileReplaceable(path, &error) && (error == EPERM || error == EISDIR)) return path;
  }
  return {};
}

}  // namespace rovanta
