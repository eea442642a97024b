#pragma once
// A small file-backed key/value store standing in for the registry values the browser
// rendering mode needs. It lives in the user's configuration directory, never beside the program.
//
// Current-user values (Write*/Read*) persist in an INI file, one section per key path and one
// item per value name, both compared without regard to ASCII case as registry names are.
// Machine values (SetMachineString/ReadMachineString) live in memory only: the application sets
// them at start, e.g. "SOFTWARE\Microsoft\Internet Explorer\Version" to the embedded engine's
// own version text (Qt WebEngine's Chromium version), and nothing writes them to disk.
#include <cstdint>
#include <map>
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
  // Writes create the file and its directory as needed and replace the file atomically; they
  // return false when the text has no backslash or the file cannot be written.
  [[nodiscard]] bool WriteDword(std::string_view keyAndName, uint32_t value);
  [[nodiscard]] std::optional<uint32_t> ReadDword(std::string_view keyAndName) const;
  [[nodiscard]] bool WriteString(std::string_view keyAndName, std::string_view value);
  [[nodiscard]] std::string ReadString(std::string_view keyAndName) const;

  // In-memory machine values, same naming; a missing value reads as empty text.
  void SetMachineString(std::string_view keyAndName, std::string value);
  [[nodiscard]] std::string ReadMachineString(std::string_view keyAndName) const;

  [[nodiscard]] const std::string& FilePath() const { return path_; }

  // The default file path (empty when neither $XDG_CONFIG_HOME nor a home directory is known).
  [[nodiscard]] static std::string DefaultFilePath();

 private:
  std::string path_;
  std::map<std::string, std::string> machine_;  // ASCII-lower-cased name -> value
};

}  // namespace rovanta
