#pragma once
// File-system path text, byte for byte: no normalisation, no look at the disk.
#include <string>
#include <string_view>

namespace rovanta {

// `dir` and `name` with exactly one '/' added between them unless `dir` already ends with one;
// an empty `dir` gives "/name", the root. `name` is taken as it stands (it may hold '/').
[[nodiscard]] inline std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// The XDG base directory `variable` names (XDG_DATA_HOME, XDG_CONFIG_HOME) when it holds an
// absolute path; else `underHome` (".local/share", ".config") in $HOME, or in the password
// database's home when $HOME is not absolute. Relative values are ignored, as the XDG base
// directory rules require. Empty when no home can be found.
[[nodiscard]] std::string XdgBaseDirectory(const char* variable, std::string_view underHome);

}  // namespace rovanta
