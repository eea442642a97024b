// The INI reader and writer on arbitrary file contents: settings and preset files may have been
// edited by hand or written by another program.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/ini_file.h"

namespace {

bool Trimmed(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Trimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && Trimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Names as the layer takes them: up to the first NUL, without the blanks around them.
std::string_view AsName(std::string_view s) { return Trim(s.substr(0, s.find('\0'))); }

// `value` as it is written: up to its first NUL or line break.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (section.find_first_of("\r\n") != std::string_view::npos) return false;
  if (key.find_first_of("\r\n=") != std::string_view::npos) return false;
  // Such a line would read as a section header.
  return key.front() != '[' || (key.find(']') == std::string_view::npos && value.find(']') == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = rovanta::fuzz::Split(rovanta::fuzz::AsView(data, size), 4);
  const std::string_view content = parts[0], section = parts[1], key = parts[2], value = parts[3];

  const std::vector<std::string> names = rovanta::IniSectionNamesFrom(content);
  size_t total = 0;
  for (const auto& n : names) {
    FUZZ_CHECK(!n.empty());
    total += n.size() + 1;
  }
  FUZZ_CHECK(total + 1 <= rovanta::kIniSectionNamesBuffer);
  (void)rovanta::IniReadFrom(content, section, key);

  const std::string written = rovanta::IniWriteTo(content, section, key, value);
  std::string_view v = value.substr(0, value.find('\0'));
  v = v.substr(0, v.find_first_of("\r\n"));
  if (!Writable(AsName(section), AsName(key), v)) {
    FUZZ_CHECK(written == content);
    return 0;
  }
  // What was written reads back, as long as reading would not change it anyway: a value with
  // blanks or a pair of quote marks around it, or one too long to read whole, is read otherwise.
  const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  if (Trim(v) == v && !quoted && v.size() <= rovanta::kIniValueMax) {
    FUZZ_CHECK(rovanta::IniReadFrom(written, section, key) == v);
  }
  // Writing never loses another section.
  const std::vector<std::string> after = rovanta::IniSectionNamesFrom(written);
  FUZZ_CHECK(after.size() >= names.size());
  return 0;
}
