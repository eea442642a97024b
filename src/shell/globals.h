#pragma once
// The ten globals of a run, as members of one state object owned by the application.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/browser.h"
#include "platform/http_requester.h"

namespace rovanta {

struct Globals {
  std::string ActiveListName;
  std::string SellerNick;
  std::string GeneralBadReview;
  std::string PendingDetailUrl;
  std::shared_ptr<rovanta::HttpRequester> HttpRequester;
  std::string GeneralGoodReview;
  int32_t AutoRateDays = 0;
  std::shared_ptr<Document> PageDocument;
  std::string SellerUserId;
  std::string SellerAvatarImage;
};

// Frees every text and releases both object references. Writes nothing to disk.
void ReleaseGlobals(Globals& globals);

}  // namespace rovanta
