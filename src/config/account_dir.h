#pragma once
// Where the account files of a run live. Beside the executable when the program can write
// there; otherwise (an installation under /opt, a read-only medium) in the user's data
// directory, $XDG_DATA_HOME/rovanta or ~/.local/share/rovanta, which the account files found
// beside the executable are copied into once and read from afterwards. The files beside the
// executable are never changed in place.
#include <string>

#include "config/account_files.h"
#include "platform/endpoints.h"
#include "shell/shell.h"

namespace rovanta {

// The directory of this run's account files: the one chosen at start-up, else the program
// directory. Every per-account file (settings, presets, review texts, the rating history) goes
// there.
[[nodiscard]] const std::string& AccountDataDir(const Shell& shell);

// The files of the logged-in account (SellerNick) in AccountDataDir, with the run's presets of
// an account whose preset file is not used.
[[nodiscard]] AccountFiles AccountFilesOf(Shell& shell);
[[nodiscard]] AccountFiles AccountFilesOf(const Shell& shell);

// What the status bar says about the files of the account when they cannot all be used (a data
// directory refused, a name too long for its files, a file refused in place); empty when they
// can. A local text.
[[nodiscard]] std::string AccountFilesProblem(const Shell& shell, const AccountFiles& files);

// $XDG_DATA_HOME/rovanta when that is absolute, else $HOME/.local/share/rovanta (the home
// directory from the user database without HOME); empty when no home is known.
[[nodiscard]] std::string UserDataDirectory();

// The program directory when a new file can be created there; otherwise dataDir, created as
// needed (mode 0700), after copying into it (mode 0600) every account file of the program
// directory that dataDir does not have yet (a file already there is never replaced). A symbolic
// link in dataDir's place is refused: the program directory then, and *dataDirIsLink true.
[[nodiscard]] std::string ChooseAccountDir(const std::string& programDir, const std::string& dataDir,
                                           bool* dataDirIsLink = nullptr);

// endpoints.ini beside the executable; without one there, the one in the account directory;
// without either, the built-in settings.
[[nodiscard]] Endpoints LoadInstallationEndpoints(const std::string& programDir, const std::string& accountDir);

// Start-up: the account directory into shell.accountStorage.dir, the temporary files that
// writes killed before processStart (seconds since the epoch) left there removed, and the
// endpoint settings loaded. shell.programDir is set to programDir.
void SetUpProgramFiles(Shell& shell, const std::string& programDir, const std::string& dataDir,
                       long long processStart);

}  // namespace rovanta
