#pragma once
// The files of one seller account in the program directory:
//   "Conifg.ini"                 settings, section SellerNick, key "自动评价时间"
//   SellerNick + ".ini"          presets, one section per order number, key "差评内容"
//   SellerNick + "_好评 .TXT"    good-review text, whole content
//   SellerNick + "_差评 .TXT"    bad-review text, whole content
// All texts in and out are local (code page 936) texts; contents are stored as they are, with
// no byte-order mark. File names carry the account name in UTF-8, the file system's encoding.
//
// An account name that cannot safely name a file (empty, ".", "..", holding '/', '\' or NUL, or
// giving a name longer than the file system allows) never touches a file: its review and preset
// files read as missing (empty) and their writes return false. Likewise the settings section is
// unusable for a name that is empty or holds a line break. Every write replaces its file
// atomically; a failed write leaves the old file as it was.
#include <string>
#include <string_view>
#include <vector>

namespace rovanta {

class AccountFiles {
 public:
  // programDir as ProgramDirectory() gives it; sellerNick is the local text `SellerNick`.
  AccountFiles(std::string programDir, std::string sellerNick);

  // The per-account files (preset and review files) can be used.
  bool Usable() const { return filesUsable_; }
  // The account's section of the settings file can be used.
  bool SettingsUsable() const { return settingsUsable_; }

  // Whole content of the review files; missing, unreadable or unusable: empty text.
  std::string ReadGoodReview() const;
  bool WriteGoodReview(std::string_view text) const;
  std::string ReadBadReview() const;
  bool WriteBadReview(std::string_view text) const;

  // Key "自动评价时间" of section SellerNick in the settings file, as stored (not read as a number).
  std::string ReadAutoRateDaysText() const;
  bool WriteAutoRateDaysText(std::string_view text) const;

  // Key "差评内容" of section orderNumber in the preset file. Only the first line of a text with
  // line breaks is stored, which is all a read gives back in any case.
  std::string ReadPreset(std::string_view orderNumber) const;
  bool WritePreset(std::string_view orderNumber, std::string_view text) const;
  // Section names of the preset file in file order.
  std::vector<std::string> PresetSectionNames() const;

  // Full paths (UTF-8); the per-account ones are empty when !Usable().
  std::string SettingsPath() const;
  std::string PresetPath() const;
  std::string GoodReviewPath() const;
  std::string BadReviewPath() const;

  const std::string& SellerNick() const { return sellerNick_; }

 private:
  std::string AccountPath(std::string_view suffixUtf8) const;

  std::string programDir_;
  std::string sellerNick_;
  std::string nickUtf8_;
  bool filesUsable_ = false;
  bool settingsUsable_ = false;
};

}  // namespace rovanta
