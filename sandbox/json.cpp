#include "json.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sandbox {
namespace {
const Json kNullJson;

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}
}  // namespace

class JsonParser {
 public:
  explicit JsonParser(std::string_view t) : t_(t) {}

  bool Document(Json& out, std::string& error) {
    if (!Value(out, 0)) {
      error = error_.empty() ? "syntax error" : error_;
      error += " at byte " + std::to_string(p_);
      return false;
    }
    Space();
    if (p_ != t_.size()) {
      error = "trailing text at byte " + std::to_string(p_);
      return false;
    }
    return true;
  }

 private:
  void Space() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }
  bool Fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  bool Literal(std::string_view word) {
    if (t_.substr(p_, word.size()) != word) return Fail("unknown word");
    p_ += word.size();
    return true;
  }
  bool Hex4(unsigned& v) {
    if (p_ + 4 > t_.size()) return Fail("short \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
      else return Fail("bad \\u escape");
    }
    return true;
  }
  bool String(std::string& out) {
    ++p_;  // opening quote
    while (p_ < t_.size()) {
      char c = t_[p_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= t_.size()) break;
      char e = t_[p_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && t_.substr(p_, 2) == "\\u") {
            p_ += 2;
            unsigned lo;
            if (!Hex4(lo)) return false;
            if (lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            else cp = 0xFFFD;
          } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
          }
          AppendUtf8(out, cp);
          break;
        }
        default: return Fail("bad escape");
      }
    }
    return Fail("unterminated string");
  }
  bool Value(Json& v, int depth) {
    if (depth > 64) return Fail("nested too deeply");
    Space();
    if (p_ >= t_.size()) return Fail("unexpected end");
    char c = t_[p_];
    if (c == '{') {
      v.type_ = Json::Type::kObject;
      ++p_;
      Space();
      if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
      for (;;) {
        Space();
        if (p_ >= t_.size() || t_[p_] != '"') return Fail("expected a member name");
        std::string key;
        if (!String(key)) return false;
        Space();
        if (p_ >= t_.size() || t_[p_] != ':') return Fail("expected ':'");
        ++p_;
        Json member;
        if (!Value(member, depth + 1)) return false;
        v.members_.emplace_back(std::move(key), std::move(member));
        Space();
        if (p_ < t_.size() && t_[p_] == ',') { ++p_; continue; }
        if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
        return Fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v.type_ = Json::Type::kArray;
      ++p_;
      Space();
      if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
      for (;;) {
        Json item;
        if (!Value(item, depth + 1)) return false;
        v.items_.push_back(std::move(item));
        Space();
        if (p_ < t_.size() && t_[p_] == ',') { ++p_; continue; }
        if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
        return Fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      v.type_ = Json::Type::kString;
      return String(v.str_);
    }
    if (c == 't') { v.type_ = Json::Type::kBool; v.bool_ = true; return Literal("true"); }
    if (c == 'f') { v.type_ = Json::Type::kBool; v.bool_ = false; return Literal("false"); }
    if (c == 'n') { v.type_ = Json::Type::kNull; return Literal("null"); }
    size_t start = p_;
    while (p_ < t_.size() && (std::string_view("+-.eE0123456789").find(t_[p_]) != std::string_view::npos)) ++p_;
    if (p_ == start) return Fail("unexpected character");
    v.type_ = Json::Type::kNumber;
    v.str_ = std::string(t_.substr(start, p_ - start));
    char* end = nullptr;
    v.num_ = std::strtod(v.str_.c_str(), &end);
    if (end != v.str_.c_str() + v.str_.size()) return Fail("bad number");
    return true;
  }

  std::string_view t_;
  size_t p_ = 0;
  std::string error_;
};

const Json& Json::operator[](std::string_view key) const {
  for (const auto& [k, v] : members_)
    if (k == key) return v;
  return kNullJson;
}

bool Json::Has(std::string_view key) const {
  for (const auto& m : members_)
    if (m.first == key) return true;
  return false;
}

std::string Json::Str(std::string_view fallback) const {
  if (type_ == Type::kString || type_ == Type::kNumber) return str_;
  return std::string(fallback);
}

double Json::Num(double fallback) const { return type_ == Type::kNumber ? num_ : fallback; }
bool Json::Bool(bool fallback) const { return type_ == Type::kBool ? bool_ : fallback; }

bool Json::Parse(std::string_view text, Json& out, std::string& error) {
  out = Json();
  return JsonParser(text).Document(out, error);
}

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            static const char* kHex = "0123456789ABCDEF";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += char(c);
          }
      }
      ++i;
      continue;
    }
    // Copy one valid UTF-8 sequence, or write U+FFFD for an invalid byte.
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len == 3) {
      unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
    }
    if (ok && len == 4) {
      unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\\uFFFD";
      ++i;
    }
  }
  out += '"';
  return out;
}

bool Json::ReadFile(const std::string& path, std::string_view kind, Json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + std::string(kind) + " file " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!Parse(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

Json Json::String(std::string_view utf8) {
  Json j;
  j.type_ = Type::kString;
  j.str_ = std::string(utf8);
  return j;
}

Json Json::Number(long long n) {
  Json j;
  j.type_ = Type::kNumber;
  j.num_ = static_cast<double>(n);
  j.str_ = std::to_string(n);
  return j;
}

Json Json::Boolean(bool b) {
  Json j;
  j.type_ = Type::kBool;
  j.bool_ = b;
  return j;
}

Json Json::Array() {
  Json j;
  j.type_ = Type::kArray;
  return j;
}

Json Json::Object() {
  Json j;
  j.type_ = Type::kObject;
  return j;
}

Json& Json::Push(Json item) {
  items_.push_back(std::move(item));
  return *this;
}

Json& Json::Set(std::string_view key, Json value) {
  members_.emplace_back(std::string(key), std::move(value));
  return *this;
}

std::string Json::Dump() const {
  switch (type_) {
    case Type::kNull: return "null";
    case Type::kBool: return bool_ ? "true" : "false";
    case Type::kNumber: return str_.empty() ? std::to_string(num_) : str_;
    case Type::kString: return JsonQuote(str_);
    case Type::kArray: {
      std::string out = "[";
      for (size_t i = 0; i < items_.size(); ++i) out += (i ? "," : "") + items_[i].Dump();
      return out + "]";
    }
    case Type::kObject: {
      std::string out = "{";
      for (size_t i = 0; i < members_.size(); ++i)
        out += (i ? "," : "") + JsonQuote(members_[i].first) + ":" + members_[i].second.Dump();
      return out + "}";
    }
  }
  return "null";
}

}  // namespace sandbox
