#pragma once
// Private-profile INI files: read a value, write a value, list section names, keeping the
// layout that files written by earlier versions of the tool rely on. Names and values are local
// texts.
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace rovanta {

inline constexpr size_t kIniValueMax = 10'239;
inline constexpr size_t kIniSectionNamesBuffer = 204'800;

// Section and key arguments end at a NUL and lose blanks and control characters at both ends,
// as the names in the file do; they compare without regard to ASCII case.
// Missing file, section or key, or an empty section/key argument: empty text.
[[nodiscard]] std::string IniRead(const std::string& path, std::string_view section, std::string_view key);

// Creates the file, section or key as needed; replaces a value in place, leaving every other
// byte as it was. The file is replaced atomically (temporary file, then rename). Fails when the
// file could not be read or written, or when the names could not be written as they are: an
// empty section or key, a section or key holding a line break, a key holding '=', or a key
// starting with '[' whose line would hold a ']' (in the key or the value) and so read back as a
// section header. A value is written up to its first line break (only that much could be read
// back), an argument up to its first NUL. A failure carries the errno value of the failed step
// (EINVAL for names refused).
[[nodiscard]] Outcome IniWrite(const std::string& path, std::string_view section, std::string_view key,
                               std::string_view value);

// Whether IniWrite would write these names and this value (it refuses the others with EINVAL).
[[nodiscard]] bool IniItemWritable(std::string_view section, std::string_view key, std::string_view value);

// Section names in file order, duplicates included, empty ones left out (an empty name would
// end the list); what a 204 800-byte buffer holds, so the last one may be cut short.
[[nodiscard]] std::vector<std::string> IniSectionNames(const std::string& path);

// Content-level forms of the same, for tests and fuzzing. IniWriteTo returns the content
// unchanged when IniWrite would refuse the names.
[[nodiscard]] std::string IniReadFrom(std::string_view content, std::string_view section, std::string_view key);
[[nodiscard]] std::string IniWriteTo(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value);
[[nodiscard]] std::vector<std::string> IniSectionNamesFrom(std::string_view content);

}  // namespace rovanta
