#include "platform/ini_file.h"

#include <cerrno>

#include "platform/atomic_file.h"
#include "text/ascii.h"
#include "text/local_text.h"

namespace rovanta {
namespace {

// Blanks and control characters; none of them can be half of a double-byte character, whose
// trail byte is 0x40 or above, so trimming never splits one.
bool IsTrimmed(char c) {
  auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  size_t e = s.size();
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The API takes C strings: an argument ends at its first NUL.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// A section or key argument as it is looked up.
std::string_view NameArgument(std::string_view s) { return Trim(UpToNul(s)); }

enum class LineKind { kBlank, kHeader, kKey, kOther };

struct Line {
  size_t begin = 0;  // first byte of the line
  size_t end = 0;    // one past its last byte, before the line break
  size_t next = 0;   // start of the next line (after CR LF, CR or LF)
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section name or key
  std::string_view value;  // raw value of a key line
};

// Walks the lines of a content once, front to back.
class LineReader {
 public:
  explicit LineReader(std::string_view content) : s_(content) {}

  bool Next(Line& line) {
    if (pos_ >= s_.size()) return false;
    size_t brk = s_.find_first_of("\r\n", pos_);
    line.begin = pos_;
    if (brk == std::string_view::npos) {
      line.end = line.next = s_.size();
    } else {
      line.end = brk;
      line.next = brk + 1;
      if (s_[brk] == '\r' && brk + 1 < s_.size() && s_[brk + 1] == '\n') line.next = brk + 2;
    }
    pos_ = line.next;
    Classify(line);
    return true;
  }

 private:
  void Classify(Line& line) const {
    std::string_view t = Trim(s_.substr(line.begin, line.end - line.begin));
    line.name = line.value = {};
    if (t.empty()) {
      line.kind = LineKind::kBlank;
    } else if (size_t close; t[0] == '[' && (close = t.rfind(']')) != std::string_view::npos) {
      line.kind = LineKind::kHeader;
      line.name = Trim(t.substr(1, close - 1));
    } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
      line.kind = LineKind::kKey;
      line.name = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
    } else {
      line.kind = LineKind::kOther;
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// One pair of matching quote marks around a value is not part of it.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// At most kIniValueMax bytes, never ending in half a double-byte character.
std::string_view CutValue(std::string_view v) {
  if (v.size() <= kIniValueMax) return v;
  size_t i = 0;
  while (i < kIniValueMax) {
    size_t width = (static_cast<unsigned char>(v[i]) >= 0x81) ? 2 : 1;
    if (i + width > kIniValueMax) break;
    i += width;
  }
  return v.substr(0, i);
}

// Names that would make the written line read as another section or key are refused.
bool SectionWritable(std::string_view section) {
  return !section.empty() && section.find_first_of("\r\n") == std::string_view::npos;
}

bool KeyWritable(std::string_view key) {
  if (key.empty() || key.find_first_of("\r\n=") != std::string_view::npos) return false;
  return !(key.front() == '[' && key.find(']') != std::string_view::npos);
}

// A value is written up to its first line break: the rest could only become lines of their own.
std::string_view ValueToWrite(std::string_view value) {
  value = UpToNul(value);
  return value.substr(0, value.find_first_of("\r\n"));
}

// "[k" with a value holding ']' would make the written line read as a section header.
bool ItemWritable(std::string_view key, std::string_view value) {
  return !(key.front() == '[' && ValueToWrite(value).find(']') != std::string_view::npos);
}

bool EndsWithLineBreak(std::string_view s) {
  return !s.empty() && (s.back() == '\r' || s.back() == '\n');
}

}  // namespace

std::string IniReadFrom(std::string_view content, std::string_view section, std::string_view key) {
  section = NameArgument(section);
  key = NameArgument(key);
  if (section.empty() || key.empty()) return {};
  LineReader reader(content);
  Line line;
  bool inSection = false;
  while (reader.Next(line)) {
    if (line.kind == LineKind::kHeader) {
      if (inSection) return {};  // only the first section of that name is searched
      inSection = EqualsNoCaseLocal(line.name, section);
    } else if (inSection && line.kind == LineKind::kKey && EqualsNoCaseLocal(line.name, key)) {
      return std::string(CutValue(Unquote(line.value)));
    }
  }
  return {};
}

std::string IniWriteTo(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value) {
  section = NameArgument(section);
  key = NameArgument(key);
  if (!SectionWritable(section) || !KeyWritable(key) || !ItemWritable(key, value)) {
    return std::string(content);
  }
  value = ValueToWrite(value);

  std::string item;
  item.reserve(key.size() + value.size() + 3);
  item.append(key).append("=").append(value);

  LineReader reader(content);
  Line line;
  bool inSection = false;
  size_t insertAt = std::string_view::npos;  // after the last entry of the section
  bool lastEntryHasBreak = true;
  while (reader.Next(line)) {
    if (line.kind == LineKind::kHeader) {
      if (inSection) break;
      if (EqualsNoCaseLocal(line.name, section)) {
        inSection = true;
        insertAt = line.next;
        lastEntryHasBreak = line.next > line.end;
      }
      continue;
    }
    if (!inSection || line.kind == LineKind::kBlank) continue;
    if (line.kind == LineKind::kKey && EqualsNoCaseLocal(line.name, key)) {
      // Only this line changes; the key keeps its spelling in the file.
      std::string out;
      out.reserve(content.size() + value.size());
      out.append(content.substr(0, line.begin));
      out.append(line.name).append("=").append(value);
      out.append(content.substr(line.end));
      return out;
    }
    insertAt = line.next;
    lastEntryHasBreak = line.next > line.end;
  }

  std::string out;
  out.reserve(content.size() + section.size() + item.size() + 8);
  if (insertAt == std::string_view::npos) {
    // New section at the end, on a line of its own.
    out.append(content);
    if (!out.empty() && !EndsWithLineBreak(out)) out.append("\r\n");
    out.append("[").append(section).append("]\r\n").append(item).append("\r\n");
    return out;
  }
  out.append(content.substr(0, insertAt));
  if (!lastEntryHasBreak) out.append("\r\n");
  out.append(item).append("\r\n");
  out.append(content.substr(insertAt));
  return out;
}

std::vector<std::string> IniSectionNamesFrom(std::string_view content) {
  // The buffer holds each name and its NUL, then one more NUL; when too small, its first
  // size - 2 bytes and two NULs, so the last name may come back cut short.
  size_t room = kIniSectionNamesBuffer - 2;
  std::vector<std::string> names;
  LineReader reader(content);
  Line line;
  while (reader.Next(line) && room > 0) {
    // An empty name would read as the end of the list.
    if (line.kind != LineKind::kHeader || line.name.empty()) continue;
    if (line.name.size() + 1 <= room) {
      names.emplace_back(line.name);
      room -= line.name.size() + 1;
    } else {
      names.emplace_back(line.name.substr(0, room));
      room = 0;
    }
  }
  return names;
}

std::string IniRead(const std::string& path, std::string_view section, std::string_view key) {
  if (NameArgument(section).empty() || NameArgument(key).empty()) return {};
  std::optional<std::string> content = ReadWholeFile(path);
  if (!content) return {};
  return IniReadFrom(*content, section, key);
}

bool IniItemWritable(std::string_view section, std::string_view key, std::string_view value) {
  return SectionWritable(NameArgument(section)) && KeyWritable(NameArgument(key)) &&
         ItemWritable(NameArgument(key), value);
}

Outcome IniWrite(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  if (!IniItemWritable(section, key, value)) return Outcome::Failed(EINVAL);
  // An existing file that cannot be read must not be replaced by what little we would write.
  std::optional<std::string> content = ReadWholeFileOrEmpty(path);
  if (!content) return Outcome::Failed(errno != 0 ? errno : EIO);
  return WriteWholeFileAtomic(path, IniWriteTo(*content, section, key, value));
}

std::vector<std::string> IniSectionNames(const std::string& path) {
  std::optional<std::string> content = ReadWholeFile(path);
  if (!content) return {};
  return IniSectionNamesFrom(*content);
}

}  // namespace rovanta
