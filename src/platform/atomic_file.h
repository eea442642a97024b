#pragma once
// Whole-file reads and crash-safe whole-file writes (temporary file in the same directory,
// fsync, rename over the old one).
#include <optional>
#include <string>
#include <string_view>

namespace rovanta {

std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFileAtomic(const std::string& path, std::string_view content);

}  // namespace rovanta
