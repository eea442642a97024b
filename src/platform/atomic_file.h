#pragma once
// Whole-file reads and crash-safe whole-file writes (temporary file in the same directory,
// fsync, rename over the old one).
#include <optional>
#include <string>
#include <string_view>

namespace rovanta {

// The whole content; nullopt when the file is missing or cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

// Like ReadWholeFile, but a missing file reads as empty content: nullopt means the file exists
// (or may exist) and could not be read, so it must not be overwritten on the strength of it.
[[nodiscard]] std::optional<std::string> ReadWholeFileOrEmpty(const std::string& path);

// Writes content to a new temporary file beside path (unique name, exclusive create), syncs it,
// renames it over path and syncs the directory. On any failure the temporary file is removed,
// the old file stays as it was and the result is false, with the errno value of the step that
// failed in *error when error is given (EISDIR for a directory in the way, EINVAL for an empty
// path). A replaced file keeps its permissions.
[[nodiscard]] bool WriteWholeFileAtomic(const std::string& path, std::string_view content, int* error = nullptr);

// Whether a file can be created in dir right now (tried with a temporary file of the pattern
// below, removed at once); the errno value of the refusal in *error otherwise.
[[nodiscard]] bool DirectoryTakesNewFiles(const std::string& dir, int* error = nullptr);

// A temporary file of WriteWholeFileAtomic: "." + target name + ".tmp-" + pid + "-" + counter +
// "-" + attempt + "-" + hexadecimal ticks. The pid of its writer, or nullopt when the name is not
// of that pattern.
[[nodiscard]] std::optional<long> TemporaryFileWriter(std::string_view fileName);

// Removes from dir (not its subdirectories) the temporary files that a write killed midway left
// behind: regular files of the pattern above, last changed before `before` (seconds since the
// epoch), whose writer is neither this process nor any other process still running. Returns how
// many were removed.
int RemoveStaleTemporaryFiles(const std::string& dir, long long before);

}  // namespace rovanta
