#include "config/account_files.h"

#include <algorithm>
#include <climits>

#include "config/program_dir.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

constexpr std::string_view kPresetSuffix = txt::kPresetFileSuffix;

// The longest file name an account gives, so that all its files fit or none is used.
size_t LongestSuffix() {
  return std::max({kPresetSuffix.size(), txt::kGoodReviewFileSuffix.size(),
                   txt::kBadReviewFileSuffix.size()});
}

bool NameFitsFileSystem(std::string_view nick, std::string_view nickUtf8) {
  if (nick.empty() || nick == "." || nick == "..") return false;
  if (nick.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  if (nickUtf8.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  return nickUtf8.size() + LongestSuffix() <= NAME_MAX;
}

bool NameFitsSection(std::string_view nick) {
  size_t b = 0;
  while (b < nick.size() && static_cast<unsigned char>(nick[b]) <= 0x20) ++b;
  if (b == nick.size()) return false;
  return nick.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string ReadText(const std::string& path) {
  if (path.empty()) return {};
  return ReadWholeFile(path).value_or(std::string());
}

bool WriteText(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  return WriteWholeFileAtomic(path, text);
}

}  // namespace

AccountFiles::AccountFiles(std::string programDir, std::string sellerNick)
    : programDir_(std::move(programDir)), sellerNick_(std::move(sellerNick)) {
  nickUtf8_ = LocalToUtf8(sellerNick_);
  bool dirKnown = !programDir_.empty();
  filesUsable_ = dirKnown && NameFitsFileSystem(sellerNick_, nickUtf8_);
  settingsUsable_ = dirKnown && NameFitsSection(sellerNick_);
}

std::string AccountFiles::AccountPath(std::string_view suffixUtf8) const {
  if (!filesUsable_) return {};
  return JoinPath(programDir_, nickUtf8_ + std::string(suffixUtf8));
}

std::string AccountFiles::SettingsPath() const {
  if (programDir_.empty()) return {};
  return JoinPath(programDir_, txt::kSettingsFileName);
}
std::string AccountFiles::PresetPath() const { return AccountPath(kPresetSuffix); }
std::string AccountFiles::GoodReviewPath() const { return AccountPath(txt::kGoodReviewFileSuffix); }
std::string AccountFiles::BadReviewPath() const { return AccountPath(txt::kBadReviewFileSuffix); }

std::string AccountFiles::ReadGoodReview() const { return ReadText(GoodReviewPath()); }
bool AccountFiles::WriteGoodReview(std::string_view text) const {
  return WriteText(GoodReviewPath(), text);
}
std::string AccountFiles::ReadBadReview() const { return ReadText(BadReviewPath()); }
bool AccountFiles::WriteBadReview(std::string_view text) const {
  return WriteText(BadReviewPath(), text);
}

std::string AccountFiles::ReadAutoRateDaysText() const {
  if (!settingsUsable_) return {};
  return IniRead(SettingsPath(), sellerNick_, Local(txt::kKeyAutoRateDays));
}

bool AccountFiles::WriteAutoRateDaysText(std::string_view text) const {
  if (!settingsUsable_) return false;
  return IniWrite(SettingsPath(), sellerNick_, Local(txt::kKeyAutoRateDays), text);
}

std::string AccountFiles::ReadPreset(std::string_view orderNumber) const {
  std::string path = PresetPath();
  if (path.empty()) return {};
  return IniRead(path, orderNumber, Local(txt::kKeyPresetText));
}

bool AccountFiles::WritePreset(std::string_view orderNumber, std::string_view text) const {
  std::string path = PresetPath();
  if (path.empty()) return false;
  return IniWrite(path, orderNumber, Local(txt::kKeyPresetText), text);
}

std::vector<std::string> AccountFiles::PresetSectionNames() const {
  std::string path = PresetPath();
  if (path.empty()) return {};
  return IniSectionNames(path);
}

}  // namespace rovanta
