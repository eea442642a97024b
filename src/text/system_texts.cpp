#include "text/system_texts.h"

#include <map>
#include <mutex>

#include "text/charset.h"

namespace rovanta {

const std::string& Local(std::string_view utf8Constant) {
  // Keyed by the text itself so a copy of a constant finds the same entry. std::map keeps
  // references stable across inserts.
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(utf8Constant);
  if (it == cache.end()) {
    it = cache.emplace(std::string(utf8Constant), Utf8ToLocal(utf8Constant)).first;
  }
  return it->second;
}

}  // namespace rovanta
