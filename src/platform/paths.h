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

}  // namespace rovanta
