#pragma once
// Whole-file reads and crash-safe whole-file writes (temporary file in the same directory,
// fsync, rename over the old one).
#include <optional>
#include <string>
#include <string_view>

namespace rovanta {

// The whole content; nullopt when the file is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Like ReadWholeFile, but a missing file reads as empty content: nullopt means the file exists
// (or may exist) and could not be read, so it must not be overwritten on the strength of it.
std::optional<std::string> ReadWholeFileOrEmpty(const std::string& path);

// Writes content to a new temporary file beside path (unique name, exclusive create), syncs it,
// renames it over path and syncs the directory. On any failure the temporary file is removed,
// the old file stays as it was and the result is false. A replaced file keeps its permissions.
bool WriteWholeFileAtomic(const std::string& path, std::string_view content);

}  // namespace rovanta
