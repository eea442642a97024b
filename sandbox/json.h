#pragma once
// A small JSON reader and writer: enough for the seed and scenario files and the control answers.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class Json {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  bool IsObject() const { return type_ == Type::kObject; }
  bool IsArray() const { return type_ == Type::kArray; }
  bool IsString() const { return type_ == Type::kString; }
  bool IsNumber() const { return type_ == Type::kNumber; }

  // Member of an object (a null value when absent or not an object).
  const Json& operator[](std::string_view key) const;
  bool Has(std::string_view key) const;
  const std::vector<Json>& Items() const { return items_; }
  const std::vector<std::pair<std::string, Json>>& Members() const { return members_; }

  // Readings with a fallback when the value has another type. A number reads as text too.
  std::string Str(std::string_view fallback = {}) const;
  double Num(double fallback = 0) const;
  bool Bool(bool fallback = false) const;

  // Parses UTF-8 JSON text; on failure returns false and describes the place in `error`.
  static bool Parse(std::string_view text, Json& out, std::string& error);
  // Reads and parses a file; on failure `error` names the file (as a `kind` file when unreadable).
  static bool ReadFile(const std::string& path, std::string_view kind, Json& out, std::string& error);

  // Values built to be written. Members keep the order they were set in.
  static Json String(std::string_view utf8);
  static Json Number(long long n);
  static Json Boolean(bool b);
  static Json Array();
  static Json Object();
  Json& Push(Json item);                        // appends to an array
  Json& Set(std::string_view key, Json value);  // appends a member to an object
  // Compact JSON text; strings as JsonQuote writes them.
  std::string Dump() const;

 private:
  friend class JsonParser;
  Type type_ = Type::kNull;
  bool bool_ = false;
  double num_ = 0;
  std::string str_;  // also the number's own text
  std::vector<Json> items_;
  std::vector<std::pair<std::string, Json>> members_;
};

// A JSON string literal (with quotes) of UTF-8 text; invalid UTF-8 bytes become U+FFFD.
std::string JsonQuote(std::string_view utf8);

}  // namespace sandbox
