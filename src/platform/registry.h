#pragma once
// A small file-backed key/value store standing in for the registry values the browser
// rendering mode needs. It lives in the user's configuration directory, never beside the program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rovanta {

class Registry {
 public:
  // Default file: $XDG_CONFIG_HOME/rovanta/registry.ini (else ~/.config/rovanta/registry.ini).
  Registry();
  explicit Registry(std::string filePath);

  // `keyAndName` is "Key\Path\ValueName": the part after the last backslash names the value.
  bool WriteDword(std::string_view keyAndName, uint32_t value);
  std::optional<uint32_t> ReadDword(std::string_view keyAndName) const;
  bool WriteString(std::string_view keyAndName, std::string_view value);
  std::string ReadString(std::string_view keyAndName) const;

  const std::string& FilePath() const { return path_; }

 private:
  std::string path_;
};

}  // namespace rovanta
