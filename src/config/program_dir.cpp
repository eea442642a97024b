#include "config/program_dir.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace rovanta {
namespace {

std::string ExecutablePath() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf || buf[0] != '/') return {};
  return std::string(buf, static_cast<size_t>(n));
}

// Field `index` (1-based, as proc(5) counts) of /proc/self/stat; the name in field 2 may hold
// blanks and parentheses, so counting starts after its last ')'.
std::optional<long long> SelfStatField(int index) {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int i = 3; fields >> field; ++i) {
    if (i == index) {
      try {
        return std::stoll(field);
      } catch (...) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

std::optional<long long> BootTime() {
  std::ifstream in("/proc/stat");
  std::string key;
  long long value = 0;
  while (in >> key) {
    if (key == "btime" && in >> value) return value;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return std::nullopt;
}

}  // namespace

long long ProcessStartTime() {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  const std::optional<long long> started = SelfStatField(22);
  const std::optional<long long> boot = BootTime();
  if (ticks <= 0 || !started || !boot) return static_cast<long long>(std::time(nullptr));
  return *boot + *started / ticks;
}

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

}  // namespace rovanta
