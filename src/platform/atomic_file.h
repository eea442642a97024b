#pragma once
// Whole-file reads and crash-safe whole-file writes (temporary file in the same directory,
// fsync, rename over the old one).
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace rovanta {

// The whole content; nullopt when the file is missing or cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

// Like ReadWholeFile, but a missing file reads as empty content: nullopt means the file exists
// (or may exist) and could not be read, so it must not be overwritten on the strength of it.
[[nodiscard]] std::optional<std::string> ReadWholeFileOrEmpty(const std::string& path);

// Permissions of a file the program keeps for the user alone; kUmaskMode lets the umask decide.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kUmaskMode = 0666;

// Writes content to a new temporary file beside path (unique name, exclusive create), syncs it,
// renames it over path and syncs the directory. On any failure the temporary file is removed,
// the old file stays as it was and the outcome carries the errno value of the step that failed
// (EISDIR for a directory in the way, EINVAL for an empty path). A replaced file keeps its
// permissions; a new one gets newFileMode (kUmaskMode: what the umask allows, as with fopen; any
// other mode exactly).
[[nodiscard]] Outcome WriteWholeFileAtomic(const std::string& path, std::string_view content,
                                           unsigned newFileMode = kUmaskMode);

// A file of the user's own, as found: read, missing, or refused because it is no regular file
// of this user (a symbolic link, a FIFO, a directory, another user's file).
enum class OwnFileState { kRead, kMissing, kRefused, kUnreadable };
struct OwnFile {
  OwnFileState state = OwnFileState::kMissing;
  std::string content;  // what was read; empty otherwise
  int error = 0;        // the errno value behind kUnreadable
};

// Reads path without following a symbolic link in its last component (O_NOFOLLOW) and only when
// the file opened is a regular file owned by this process's user.
[[nodiscard]] OwnFile ReadOwnFile(const std::string& path);

// The whole content of a regular file, whoever owns it, opened without following a symbolic link;
// nullopt for anything else, a missing file, or a failed read.
[[nodiscard]] std::optional<std::string> ReadRegularFile(const std::string& path);

// Whether path may be replaced by a write: missing, or (by lstat) a regular file of this user.
// Failed otherwise, with EISDIR for a directory, EPERM for anything else, or the errno value of a
// failed look.
[[nodiscard]] Outcome OwnFileReplaceable(const std::string& path);

// The file is created, when missing, as a regular file of mode 0600 (without following a link).
// false when path exists as anything but a regular file of this user, or cannot be created.
[[nodiscard]] bool CreatePrivateFile(const std::string& path);

// Whether a file can be created in dir right now (tried with a temporary file of the pattern
// below, removed at once); failed with the errno value of the refusal otherwise.
[[nodiscard]] Outcome DirectoryTakesNewFiles(const std::string& dir);

// A temporary file of WriteWholeFileAtomic: "." + target name + ".tmp-" + pid + "-" + counter +
// "-" + attempt + "-" + hexadecimal ticks. The pid of its writer, or nullopt when the name is not
// of that pattern.
[[nodiscard]] std::optional<long> TemporaryFileWriter(std::string_view fileName);

// Removes from dir (not its subdirectories) the temporary files that a write killed midway left
// behind: regular files of the pattern above, owned by this user and with no other link, last
// changed before `before` (seconds since the epoch), whose writer (a pid above 0) is neither this
// process nor any other process still running. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& dir, long long before);

}  // namespace rovanta
