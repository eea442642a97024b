#include "config/account_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "config/program_dir.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "text/ascii.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

constexpr std::string_view kEndpointsFile = "endpoints.ini";
constexpr std::string_view kHistorySuffix = "_评价记录.db";

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsEndpointsFile(std::string_view name) {
  return EqualsCaseInsensitiveAscii(name, kEndpointsFile);
}

// The settings file, preset files, review files and rating histories; not the installation
// settings nor a half-written temporary file.
bool IsAccountFile(std::string_view name) {
  if (TemporaryFileWriter(name) || IsEndpointsFile(name)) return false;
  return name == txt::kSettingsFileName || EndsWith(name, txt::kPresetFileSuffix) ||
         EndsWith(name, txt::kGoodReviewFileSuffix) || EndsWith(name, txt::kBadReviewFileSuffix) ||
         EndsWith(name, kHistorySuffix);
}

void CopyMissingAccountFiles(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (!entry.is_regular_file(typeError) || !IsAccountFile(name)) continue;
    const std::string target = JoinPath(to, name);
    std::error_code existsError;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, existsError))) continue;
    if (std::optional<std::string> content = ReadWholeFile(entry.path().string())) {
      // A copy that fails leaves the original where it was: the next start copies it again.
      static_cast<void>(WriteWholeFileAtomic(target, *content));
    }
  }
}

}  // namespace

const std::string& AccountDataDir(const Shell& shell) {
  return shell.accountStorage.dir.empty() ? shell.programDir : shell.accountStorage.dir;
}

AccountFiles AccountFilesOf(Shell& shell) {
  return AccountFiles(AccountDataDir(shell), shell.globals.SellerNick, shell.accountStorage.presetsInMemory);
}

AccountFiles AccountFilesOf(const Shell& shell) {
  return AccountFiles(AccountDataDir(shell), shell.globals.SellerNick, shell.accountStorage.presetsInMemory);
}

std::string UserDataDirectory() {
  const std::string base = XdgBaseDirectory("XDG_DATA_HOME", ".local/share");
  return base.empty() ? std::string() : JoinPath(base, "rovanta");
}

std::string ChooseAccountDir(const std::string& programDir, const std::string& dataDir) {
  if (programDir.empty() || dataDir.empty() || DirectoryTakesNewFiles(programDir)) return programDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  CopyMissingAccountFiles(programDir, dataDir);
  return dataDir;
}

Endpoints LoadInstallationEndpoints(const std::string& programDir, const std::string& accountDir) {
  std::error_code ec;
  if (programDir.empty() || accountDir == programDir ||
      std::filesystem::exists(JoinPath(programDir, kEndpointsFile), ec)) {
    return LoadEndpoints(programDir);
  }
  if (std::filesystem::exists(JoinPath(accountDir, kEndpointsFile), ec)) return LoadEndpoints(accountDir);
  return LoadEndpoints(programDir);
}

void SetUpProgramFiles(Shell& shell, const std::string& programDir, const std::string& dataDir,
                       long long processStart) {
  shell.programDir = programDir;
  shell.accountStorage.dir = ChooseAccountDir(programDir, dataDir);
  if (!shell.accountStorage.dir.empty()) RemoveStaleTemporaryFiles(shell.accountStorage.dir, processStart);
  shell.endpoints = LoadInstallationEndpoints(programDir, shell.accountStorage.dir);
}

}  // namespace rovanta
