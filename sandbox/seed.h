#pragma once
// The seed: the seller and the sold orders the sandbox starts with (see README.md for the format).
#include <string>
#include <vector>

#include "json.h"

namespace sandbox {

struct SeedItem {
  std::string id;          // sub-order id: the item key of the rating form (bizOrderIds)
  std::string auctionId;
  std::string title;       // UTF-8
  std::string sku;         // UTF-8
  std::string prompt;      // UTF-8
  std::string pictUrl;
  std::string leafCatId;
  std::string rootCatId;
};

struct SeedOrder {
  std::string order;          // order number
  std::string parentTradeId;  // the rating form's parentTradeId; the order number unless seeded
  std::string buyer;          // UTF-8
  std::string buyerId;        // numeric
  double dealAgoSeconds = 0;  // deal time = start time - this
  bool buyerRated = false;
  std::string buyerRating;    // UTF-8 text the buyer left (shown on the rating detail page)
  bool verify = false;        // its detail page needs the security check first
  std::vector<SeedItem> items;
};

struct Seed {
  std::string nick;      // UTF-8 account name
  std::string userId;    // numeric
  std::string password;
  std::string avatar = "png";  // "png", "jpeg", or a picture file (relative to the seed file)
  std::string securityCode = "8372";
  std::vector<SeedOrder> orders;
};

// One order of a seed (or scenario) file; false with `error` set, naming `path`, when unusable.
bool ParseSeedOrder(const Json& o, const std::string& path, SeedOrder& order, std::string& error);

// Reads a seed file; false with `error` set on a file it cannot use.
bool LoadSeed(const std::string& path, Seed& seed, std::string& error);

// "36h", "11d", "2.5d", "1d 6h", "90m", "30s" (a bare number is hours) in seconds; false when malformed.
bool ParseDuration(const std::string& text, double& seconds);

}  // namespace sandbox
