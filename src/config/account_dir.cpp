#include "config/account_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "config/program_dir.h"
#include "platform/account_file_names.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "text/charset.h"
#include "text/ascii.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

constexpr std::string_view kEndpointsFile = "endpoints.ini";
bool IsEndpointsFile(std::string_view name) {
  return EqualsCaseInsensitiveAscii(name, kEndpointsFile);
}

// The settings file, preset files, review files and rating histories; not the installation
// settings nor a half-written temporary file.
bool IsAccountFile(std::string_view name) {
  if (TemporaryFileWriter(name) || IsEndpointsFile(name)) return false;
  return IsAccountFileName(name);
}

void CopyMissingAccountFiles(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
    const std::string name = entry.path().filename().string();
    // What the entry is itself: a link, even to a regular file, is never copied.
    std::error_code typeError;
    if (entry.symlink_status(typeError).type() != std::filesystem::file_type::regular || !IsAccountFile(name)) continue;
    const std::string target = JoinPath(to, name);
    std::error_code existsError;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, existsError))) continue;
    if (std::optional<std::string> content = ReadRegularFile(entry.path().string())) {
      // A copy that fails leaves the original where it was: the next start copies it again.
      static_cast<void>(WriteWholeFileAtomic(target, *content, kPrivateFileMode));
    }
  }
}

// The data directory, made as needed and kept for the user alone (0700, whatever the umask; the
// directories above it as usual). false when a symbolic link stands in its place.
bool MakePrivateDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return true;  // its writes will say why
  if (S_ISLNK(st.st_mode)) return false;
  if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700) ::chmod(dir.c_str(), 0700);
  return true;
}

}  // namespace

const std::string& AccountDataDir(const Shell& shell) {
  return shell.accountStorage.dir.empty() ? shell.programDir : shell.accountStorage.dir;
}

AccountFiles AccountFilesOf(Shell& shell) {
  AccountFiles files(AccountDataDir(shell), shell.globals.SellerNick, shell.accountStorage.presetsInMemory);
  files.LogTo(shell.services.log);
  return files;
}

AccountFiles AccountFilesOf(const Shell& shell) {
  AccountFiles files(AccountDataDir(shell), shell.globals.SellerNick, shell.accountStorage.presetsInMemory);
  files.LogTo(shell.services.log);
  return files;
}

std::string AccountFilesProblem(const Shell& shell, const AccountFiles& files) {
  if (shell.accountStorage.dataDirIsLink) return Local(txt::kDataDirIsLink);
  if (FitOfAccountName(files.SellerNick()) == AccountNameFit::kTooLong) return Local(txt::kAccountNameTooLong);
  const std::string refused = files.RefusedPath();
  if (!refused.empty()) return Local(txt::kAccountFileRefused) + Utf8ToLocal(refused.substr(refused.rfind('/') + 1));
  return {};
}

std::string UserDataDirectory() {
  const std::string base = XdgBaseDirectory("XDG_DATA_HOME", ".local/share");
  return base.empty() ? std::string() : JoinPath(base, "rovanta");
}

std::string ChooseAccountDir(const std::string& programDir, const std::string& dataDir, bool* dataDirIsLink) {
  if (dataDirIsLink) *dataDirIsLink = false;
  if (programDir.empty() || dataDir.empty() || DirectoryTakesNewFiles(programDir)) return programDir;
  if (!MakePrivateDirectory(dataDir)) {
    // Whoever placed the link chose where the seller's files would go: the program directory,
    // read-only, is used as it is instead.
    if (dataDirIsLink) *dataDirIsLink = true;
    return programDir;
  }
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
  shell.accountStorage.dir = ChooseAccountDir(programDir, dataDir, &shell.accountStorage.dataDirIsLink);
  if (!shell.accountStorage.dir.empty()) RemoveStaleTemporaryFiles(shell.accountStorage.dir, processStart);
  shell.endpoints = LoadInstallationEndpoints(programDir, shell.accountStorage.dir);
}

}  // namespace rovanta
