/*
 * Reads the seller and the starting orders from a JSON file, filling in what it leaves out.
 * LoadSeed handles the seller and duplicate numbers, and ParseSeedOrder handles one order, also
 * for scenario files. Left-out ids are computed from the order number, so the same file gives the
 * same ids on every run.
 */
#include "seed.h"

#include <cstdlib>
#include <set>

#include "json.h"

namespace sandbox {

// Adds up terms of a number and a unit: "1d 2h30m" is 86400 + 7200 + 1800 = 95400 seconds. The
// unit must touch its number, so "1 h" fails. Empty or blank text gives false.
bool ParseDuration(const std::string& text, double& seconds) {
  seconds = 0;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    char* end = nullptr;
    double v = std::strtod(text.c_str() + i, &end);
    // strtod leaves end at the start when it finds no number. Stopping here also means each
    // further round moves i forward.
    if (end == text.c_str() + i) return false;
    i = size_t(end - text.c_str());
    // A number without a unit counts as hours, so "2" is 7200 seconds.
    double unit = 3600;
    if (i < text.size() && text[i] != ' ') {
      switch (text[i]) {
        case 'd': unit = 86400; break;
        case 'h': unit = 3600; break;
        case 'm': unit = 60; break;
        case 's': unit = 1; break;
        default: return false;
      }
      ++i;
    }
    seconds += v * unit;
    any = true;
  }
  return any;
}

namespace {

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A number of the given length derived from a text, for ids the seed leaves out.
std::string DerivedDigits(const std::string& from, int length) {
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char c : from) h = (h ^ c) * 1099511628211ULL;
  // The first digit is 1 to 9, so the id never starts with a zero.
  std::string out = std::to_string(1 + h % 9);
  while (int(out.size()) < length) {
    h = h * 6364136223846793005ULL + 1442695040888963407ULL;
    // Takes the digit from the upper bits, because the low bits of this kind of generator repeat
    // after a short cycle.
    out += char('0' + (h >> 33) % 10);
  }
  return out;
}

}  // namespace

// Items are appended, so pass a fresh order. After false it may be partly filled.
bool ParseSeedOrder(const Json& o, const std::string& path, SeedOrder& order, std::string& error) {
  order.order = o["order"].Str();
  if (!IsDigits(order.order)) {
    error = path + ": order number missing or not numeric: \"" + order.order + "\"";
    return false;
  }
  order.parentTradeId = o["parentTradeId"].Str(order.order);
  order.buyer = o["buyer"].Str();
  // The word added to the order number gives the buyer, item and auction ids different inputs, so
  // they do not share digits.
  order.buyerId = o["buyerId"].Str(DerivedDigits(order.order + "buyer", 10));
  if (!ParseDuration(o["dealAgo"].Str("1d"), order.dealAgoSeconds)) {
    error = path + ": order " + order.order + ": bad dealAgo \"" + o["dealAgo"].Str() + "\"";
    return false;
  }
  order.buyerRated = o["buyerRated"].Bool();
  order.buyerRating = o["buyerRating"].Str(order.buyerRated ? "好评！" : "");
  order.verify = o["verify"].Bool();
  const auto& items = o["items"].Items();
  if (order.buyer.empty() || items.empty() || items.size() > 3) {
    error = path + ": order " + order.order + " needs a buyer and 1 to 3 items";
    return false;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& it = items[i];
    SeedItem item;
    // A single item takes the order number as its id. Several items need ids of their own, since
    // the rating form's field names end in them.
    item.id = it["id"].Str(items.size() == 1 ? order.order : DerivedDigits(order.order + "sub" + std::to_string(i), 19));
    item.auctionId = it["auctionId"].Str(DerivedDigits(order.order + "auction" + std::to_string(i), 12));
    item.title = it["title"].Str();
    item.sku = it["sku"].Str();
    item.prompt = it["prompt"].Str();
    item.pictUrl = it["pictUrl"].Str("//img.market.localhost/bao/uploaded/i" + std::to_string(i + 1) + "/" + item.auctionId + ".jpg_80x80.jpg");
    item.leafCatId = it["leafCatId"].Str("50000671");
    item.rootCatId = it["rootCatId"].Str("16");
    if (item.title.empty()) {
      error = path + ": order " + order.order + ": item without title";
      return false;
    }
    order.items.push_back(std::move(item));
  }
  return true;
}

bool LoadSeed(const std::string& path, Seed& seed, std::string& error) {
  Json doc;
  if (!Json::ReadFile(path, "seed", doc, error)) return false;
  const Json& seller = doc["seller"];
  seed.nick = seller["nick"].Str();
  seed.userId = seller["userId"].Str();
  seed.password = seller["password"].Str();
  seed.avatar = seller["avatar"].Str("png");
  if (seed.avatar.empty()) seed.avatar = "png";
  seed.securityCode = doc["securityCode"].Str("8372");
  if (seed.nick.empty() || !IsDigits(seed.userId) || seed.password.empty()) {
    error = path + ": seller needs nick, a numeric userId and password";
    return false;
  }
  // "png" and "jpeg" stay as they are. Another relative name is taken from the seed file's folder:
  // with data/seed.json, me.png becomes data/me.png. The empty case was replaced above, so front()
  // has a character to read.
  if (seed.avatar != "png" && seed.avatar != "jpeg" && seed.avatar.front() != '/') {
    size_t slash = path.rfind('/');
    seed.avatar = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + seed.avatar;
  }

  std::set<std::string> numbers;
  for (const Json& o : doc["orders"].Items()) {
    SeedOrder order;
    if (!ParseSeedOrder(o, path, order, error)) return false;
    // insert reports false for a number already seen, which would make a lookup by order number
    // ambiguous.
    if (!numbers.insert(order.order).second) {
      error = path + ": order number twice: \"" + order.order + "\"";
      return false;
    }
    seed.orders.push_back(std::move(order));
  }
  return true;
}

}  // namespace sandbox
