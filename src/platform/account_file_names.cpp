#include "platform/account_file_names.h"

#include <algorithm>
#include <climits>
#include <string>

#include "text/ascii.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

constexpr std::string_view kEndpointsFileName = "endpoints.ini";

std::string_view SuffixOf(AccountFile file) {
  switch (file) {
    case AccountFile::kPresets: return txt::kPresetFileSuffix;
    case AccountFile::kGoodReview: return txt::kGoodReviewFileSuffix;
    case AccountFile::kBadReview: return txt::kBadReviewFileSuffix;
    case AccountFile::kHistory: return txt::kHistoryFileSuffix;
    case AccountFile::kHeldBuyers: return txt::kHeldBuyersFileSuffix;
    case AccountFile::kGoodReviewPool: return txt::kGoodReviewPoolFileSuffix;
  }
  return {};
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

size_t LongestAccountFileTail() {
  const size_t counter = std::to_string(kHistoryAsideCounterMax).size() + 1;  // "-9999"
  const size_t asideHistory = txt::kHistoryFileSuffix.size() + txt::kHistoryAsideInfix.size() +
                              kHistoryAsideStampLength + counter + std::string_view("-wal").size();
  size_t longest = asideHistory;
  for (AccountFile f : {AccountFile::kPresets, AccountFile::kGoodReview, AccountFile::kBadReview,
                        AccountFile::kHeldBuyers, AccountFile::kGoodReviewPool}) {
    longest = std::max(longest, SuffixOf(f).size());
  }
  return longest;
}

AccountNameFit FitOfAccountName(std::string_view sellerNick) {
  // On the characters (the UTF-8 form): in code page 936 a '\' byte may be the second half of a
  // character such as 誠, which is no separator.
  const std::string utf8 = LocalToUtf8(sellerNick);
  if (sellerNick.empty() || utf8.empty() || utf8 == "." || utf8 == "..") return AccountNameFit::kUnusable;
  if (utf8.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return AccountNameFit::kUnusable;
  if (utf8.size() + LongestAccountFileTail() > NAME_MAX) return AccountNameFit::kTooLong;
  return AccountNameFit::kFits;
}

std::string AccountFileName(std::string_view sellerNick, AccountFile file) {
  if (FitOfAccountName(sellerNick) != AccountNameFit::kFits) return {};
  std::string name = LocalToUtf8(sellerNick) + std::string(SuffixOf(file));
  // The installation settings are no account's presets.
  if (file == AccountFile::kPresets && EqualsCaseInsensitiveAscii(name, kEndpointsFileName)) return {};
  return name;
}

bool IsAccountFileName(std::string_view fileName) {
  if (fileName == txt::kSettingsFileName) return true;
  for (AccountFile f : {AccountFile::kPresets, AccountFile::kGoodReview, AccountFile::kBadReview, AccountFile::kHistory,
                        AccountFile::kHeldBuyers, AccountFile::kGoodReviewPool}) {
    if (EndsWith(fileName, SuffixOf(f))) return true;
  }
  return false;
}

}  // namespace rovanta
