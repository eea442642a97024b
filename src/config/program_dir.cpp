#include "config/program_dir.h"

#include <unistd.h>

#include <climits>

namespace rovanta {
namespace {

std::string ExecutablePath() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf || buf[0] != '/') return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string ProgramDirectory() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return exe.substr(0, slash);
}

std::string ExecutableFileName() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(slash + 1);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace rovanta
