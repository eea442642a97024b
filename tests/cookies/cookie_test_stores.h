#pragma once
// Cookie stores for the cookie tests: one whose two reads answer scripted texts, and one that
// records every call made on it while doing the real work.
#include <optional>
#include <string>
#include <vector>

#include "platform/cookie_store.h"

namespace rovanta::test {

// Answers the two reads with fixed texts; nullopt is a failed read.
class ScriptedReadsStore : public CookieStore {
 public:
  std::optional<std::string> plain, withHttpOnly;
  mutable std::vector<std::string> reads;  // URLs read, in order

  bool GetCookies(std::string_view url, std::string& out) const override {
    reads.push_back("plain " + std::string(url));
    out = plain.value_or("");
    return plain.has_value();
  }
  bool GetCookiesWithHttpOnly(std::string_view url, std::string& out) const override {
    reads.push_back("httponly " + std::string(url));
    out = withHttpOnly.value_or("");
    return withHttpOnly.has_value();
  }
};

// The real store, with a record of the expiring writes.
class RecordingStore : public CookieStore {
 public:
  struct Write {
    std::string url, name, data;
    bool operator==(const Write&) const = default;
  };
  std::vector<Write> writes;

  bool SetCookie(std::string_view url, std::string_view name, std::string_view data) override {
    writes.push_back({std::string(url), std::string(name), std::string(data)});
    return CookieStore::SetCookie(url, name, data);
  }
};

}  // namespace rovanta::test
