#pragma once
// The files of one seller account in the account directory (the program directory, or the data
// directory when the program directory cannot be written):
//   "Conifg.ini"                 settings, section SellerNick, keys "自动评价时间" and "刷新间隔"
//   SellerNick + ".ini"          presets, one section per order number, key "差评内容"
//   SellerNick + "_好评 .TXT"    good-review text, whole content
//   SellerNick + "_差评 .TXT"    bad-review text, whole content
//   SellerNick + "_保留买家.TXT" held buyers, one per line (config/rule_files.h)
//   SellerNick + "_好评库.TXT"   the pool of good review texts (config/rule_files.h); the place of
//                                the next one in the settings, key "好评序号"
// All texts in and out are local (code page 936) texts; contents are stored as they are, with
// no byte-order mark. A file a seller saved as UTF-8 is read as such when a marker says so: an
// INI file when a name the program knows (the account's section, "自动评价时间", "刷新间隔",
// "好评序号", "差评内容") appears in its UTF-8 form and none in its code-page-936 form, any other
// file when it starts with the UTF-8 byte-order mark; the diagnostic log says so, and the next
// change of an INI file or of the held buyers stores it in code page 936. File names carry the
// account name in UTF-8, the file system's encoding.
//
// An account name that cannot name its files (platform/account_file_names.h: empty, ".", "..",
// holding the character '/', '\' or NUL, or too long for the longest of its file names) never
// touches a file: its review and preset files read as missing (empty) and their writes fail with
// kNameUnusable.
// Likewise the settings section is unusable for a name that is empty or holds a line break.
// Such an account, and one whose preset file would be "endpoints.ini" in any letter case (the
// installation settings), keeps its presets in the memory given to it, for the run only.
// Every write replaces its file atomically; a failed write leaves the old file as it was. A change
// of the settings, preset or held-buyer file (read, change, write) holds a lock on "." + its
// name + ".lock" beside it, so that two copies of the program writing at once lose nothing.
// A file that is no regular file of this user (a symbolic link, another user's file) is neither
// read (it reads as missing) nor replaced (its writes fail with EPERM, EISDIR for a directory).
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/account_file_names.h"
#include "platform/outcome.h"

namespace rovanta {

class DiagnosticLog;

// Why a write did not reach a file, beside the errno values of the file system.
inline constexpr int kNameUnusable = -1;  // the account name cannot name this file

using PresetMemory = std::map<std::string, std::string>;

class AccountFiles {
 public:
  // dir is the account directory; sellerNick is the local text `SellerNick`. Without a preset
  // memory, presets that would be kept in memory read as missing and cannot be written.
  AccountFiles(std::string dir, std::string sellerNick);
  AccountFiles(std::string dir, std::string sellerNick, PresetMemory& presets);
  AccountFiles(std::string dir, std::string sellerNick, const PresetMemory& presets);

  // The per-account files (preset and review files) can be used.
  [[nodiscard]] bool Usable() const { return filesUsable_; }
  // The account's section of the settings file can be used.
  [[nodiscard]] bool SettingsUsable() const { return settingsUsable_; }
  // Presets live in memory for this run, not in a file.
  [[nodiscard]] bool PresetsInMemory() const { return !presetFileUsable_; }

  // Whole content of the review files; missing, unreadable or unusable: empty text. A failed
  // write carries the errno value or kNameUnusable.
  [[nodiscard]] std::string ReadGoodReview() const;
  [[nodiscard]] Outcome WriteGoodReview(std::string_view text) const;
  [[nodiscard]] std::string ReadBadReview() const;
  [[nodiscard]] Outcome WriteBadReview(std::string_view text) const;

  // Key "自动评价时间" of section SellerNick in the settings file, as stored (not read as a number).
  [[nodiscard]] std::string ReadAutoRateDaysText() const;
  [[nodiscard]] Outcome WriteAutoRateDaysText(std::string_view text) const;
  // Key "刷新间隔" of section SellerNick in the settings file, as stored.
  [[nodiscard]] std::string ReadRefreshIntervalText() const;
  [[nodiscard]] Outcome WriteRefreshIntervalText(std::string_view text) const;

  // The buyers whose orders are not rated automatically; missing, unreadable or unusable file:
  // nobody.
  [[nodiscard]] std::set<std::string> ReadHeldBuyers() const;
  // Held from now on (each name once, after the names already there) or no longer held. A name
  // that cannot stand on a line of its own (blank, or holding a line break) fails the addition
  // with EINVAL before anything is written. A file that exists but cannot be read is never
  // replaced; a change that changes nothing writes nothing.
  [[nodiscard]] Outcome AddHeldBuyers(const std::vector<std::string>& names) const;
  [[nodiscard]] Outcome RemoveHeldBuyers(const std::vector<std::string>& names) const;

  // The texts of the good review pool, in file order; missing, unreadable or unusable: none.
  [[nodiscard]] std::vector<std::string> ReadGoodReviewPool() const;
  // Replaces the pool; texts that would not read back as themselves (config/rule_files.h) fail
  // with EINVAL and leave the file as it was.
  [[nodiscard]] Outcome WriteGoodReviewPool(const std::vector<std::string>& texts) const;
  // Key "好评序号" of section SellerNick in the settings file: the place in the pool of the next
  // good text (not yet counted round the pool). Missing, or not a number of 0 or more: 0.
  [[nodiscard]] size_t ReadGoodReviewPlace() const;
  [[nodiscard]] Outcome WriteGoodReviewPlace(size_t place) const;

  // Key "差评内容" of section orderNumber in the preset file (or the preset memory). Only the
  // first line of a text with line breaks is stored, which is all a read gives back in any case.
  [[nodiscard]] std::string ReadPreset(std::string_view orderNumber) const;
  [[nodiscard]] Outcome WritePreset(std::string_view orderNumber, std::string_view text) const;
  // Section names of the preset file (or the order numbers in memory) in file order.
  [[nodiscard]] std::vector<std::string> PresetSectionNames() const;

  // Full paths (UTF-8); the per-account ones are empty when !Usable(), the preset file's also
  // while the presets are in memory.
  [[nodiscard]] std::string SettingsPath() const;
  [[nodiscard]] std::string PresetPath() const;
  [[nodiscard]] std::string GoodReviewPath() const;
  [[nodiscard]] std::string BadReviewPath() const;
  [[nodiscard]] std::string HeldBuyersPath() const;
  [[nodiscard]] std::string GoodReviewPoolPath() const;

  // The first of the account's files found in place but refused (see above); empty for none.
  [[nodiscard]] std::string RefusedPath() const;

  [[nodiscard]] const std::string& SellerNick() const { return sellerNick_; }

  // Where a file read as UTF-8 is noted; none by default.
  AccountFiles& LogTo(DiagnosticLog* log) {
    log_ = log;
    return *this;
  }

 private:
  [[nodiscard]] std::string ReadReview(const std::string& path, std::string_view file) const;
  [[nodiscard]] std::string ReadSettingsContent() const;
  [[nodiscard]] Outcome WriteSetting(std::string_view key, std::string_view text) const;
  [[nodiscard]] Outcome ChangeHeldBuyers(const std::vector<std::string>& names, bool hold) const;
  [[nodiscard]] std::string ReadPresetContent() const;
  [[nodiscard]] std::string AccountPath(AccountFile file) const;

  std::string dir_;
  std::string sellerNick_;
  bool filesUsable_ = false;
  bool settingsUsable_ = false;
  bool presetFileUsable_ = false;
  const PresetMemory* presetsRead_ = nullptr;
  PresetMemory* presetsWrite_ = nullptr;
  DiagnosticLog* log_ = nullptr;
};

}  // namespace rovanta
