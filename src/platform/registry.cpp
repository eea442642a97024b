#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "text/ascii.h"

namespace rovanta {
namespace {

constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kStringPrefix = "sz:";

// Registry names may hold bytes the INI file gives a meaning to ('=', brackets, line breaks,
// blanks at either end that a read would trim); they are stored as %XX.
std::string Escape(std::string_view s, bool isName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    auto u = static_cast<unsigned char>(s[i]);
    bool atEdge = i == 0 || i + 1 == s.size();
    bool special = u < 0x20 || u == 0x7f || u == '%' || (u == ' ' && atEdge) ||
                   (isName && (u == '=' || u == '[' || u == ']' || u == ';'));
    if (special) {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xf]);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

struct Name {
  std::string key;    // section of the file
  std::string value;  // item of the section
};

// "Key\Path\ValueName" -> key "Key\Path", value "ValueName".
std::optional<Name> Split(std::string_view keyAndName) {
  size_t slash = keyAndName.rfind('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  return Name{Escape(keyAndName.substr(0, slash), true), Escape(keyAndName.substr(slash + 1), true)};
}

// Creates each missing directory of the file's path, private to the user as configuration is.
bool MakeParentDirectories(const std::string& filePath) {
  size_t slash = filePath.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string dir = filePath.substr(0, slash);
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Put(const std::string& path, std::string_view keyAndName, const std::string& data) {
  std::optional<Name> name = Split(keyAndName);
  if (!name || path.empty() || !MakeParentDirectories(path)) return false;
  // Every start writes the same values again: a file that already holds them is left as it is,
  // which spares a durable replace (and its waits on the disk) before the first page loads.
  if (IniItemWritable(name->key, name->value, data)) {
    const std::optional<std::string> content = ReadWholeFile(path);
    if (content && IniWriteTo(*content, name->key, name->value, data) == *content) return true;
  }
  return IniWrite(path, name->key, name->value, data).Ok();
}

std::string Get(const std::string& path, std::string_view keyAndName) {
  std::optional<Name> name = Split(keyAndName);
  if (!name || path.empty()) return {};
  return IniRead(path, name->key, name->value);
}

}  // namespace

std::string Registry::DefaultFilePath() {
  const std::string base = XdgBaseDirectory("XDG_CONFIG_HOME", ".config");
  return base.empty() ? std::string() : JoinPath(base, "rovanta/registry.ini");
}

Registry::Registry() : path_(DefaultFilePath()) {}

Registry::Registry(std::string filePath) : path_(std::move(filePath)) {}

bool Registry::WriteDword(std::string_view keyAndName, uint32_t value) {
  return Put(path_, keyAndName, std::string(kDwordPrefix) + std::to_string(value));
}

std::optional<uint32_t> Registry::ReadDword(std::string_view keyAndName) const {
  std::string data = Get(path_, keyAndName);
  if (data.compare(0, kDwordPrefix.size(), kDwordPrefix) != 0) return std::nullopt;
  std::string_view digits = std::string_view(data).substr(kDwordPrefix.size());
  const std::optional<uint64_t> v = AsciiDigitsValue(digits, 10);
  if (!v || *v > 0xffffffffULL) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

bool Registry::WriteString(std::string_view keyAndName, std::string_view value) {
  return Put(path_, keyAndName, std::string(kStringPrefix) + Escape(value, false));
}

std::string Registry::ReadString(std::string_view keyAndName) const {
  std::string data = Get(path_, keyAndName);
  if (data.compare(0, kStringPrefix.size(), kStringPrefix) != 0) return {};
  return Unescape(std::string_view(data).substr(kStringPrefix.size()));
}

void Registry::SetMachineString(std::string_view keyAndName, std::string value) {
  machine_[AsciiLowered(keyAndName)] = std::move(value);
}

std::string Registry::ReadMachineString(std::string_view keyAndName) const {
  auto it = machine_.find(AsciiLowered(keyAndName));
  return it == machine_.end() ? std::string() : it->second;
}

}  // namespace rovanta
