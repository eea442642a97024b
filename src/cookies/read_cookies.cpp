#include "cookies/read_cookies.h"

#include <algorithm>
#include <vector>

#include "text/local_text.h"
#include "platform/cookie_store.h"

namespace rovanta {

std::string CookieNameOf(std::string_view pair) {
  size_t eq = std::string_view::npos;
  for (size_t i = 0; i < pair.size(); i += LocalCharLength(pair, i)) {
    if (pair[i] == '=') {
      eq = i;
      break;
    }
  }
  return TrimLocalBlanks(pair.substr(0, eq));
}

std::string ReadCookies(const CookieStore& store, std::string_view domain) {
  const std::string url = "http://" + std::string(domain);

  // A failed read leaves its buffer blank, which the blank removal turns into nothing.
  std::string a, b;
  if (!store.GetCookies(url, a)) a.clear();
  if (!store.GetCookiesWithHttpOnly(url, b)) b.clear();

  std::vector<std::string> pairsA = SplitLocal(RemoveLocalBlanks(a), ";");
  std::vector<std::string> pairsB = SplitLocal(RemoveLocalBlanks(b), ";");

  // The second read keeps its order; a name only the first read had follows, first pair only.
  for (const std::string& pa : pairsA) {
    const std::string name = CookieNameOf(pa);
    bool known = std::any_of(pairsB.begin(), pairsB.end(),
                             [&](const std::string& pb) { return CookieNameOf(pb) == name; });
    if (!known) pairsB.push_back(pa);
  }

  std::string joined;
  for (const std::string& p : pairsB) {
    if (p.size() >= 8 && p.compare(p.size() - 8, 8, "=deleted") == 0) continue;
    joined += p;
    joined += "; ";
  }
  if (joined.empty()) return {};
  joined.resize(joined.size() - 2);

  std::vector<std::string> kept;
  for (std::string& p : SplitLocal(joined, "; ")) {
    if (std::find(kept.begin(), kept.end(), p) == kept.end()) kept.push_back(std::move(p));
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += "; ";
    out += kept[i];
  }
  return out;
}

}  // namespace rovanta
