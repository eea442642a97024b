#pragma once
// The one rule for the names of the files an account gets in the account directory: the account
// name in UTF-8 (the file system's encoding) followed by a suffix of the file's own. The shared
// settings file "Conifg.ini" is named by no account.
//
// A name gets all of its files or none: it must not be empty, ".", "..", nor hold '/', '\' or
// NUL as a character (a '\' byte inside a double-byte code-page-936 character such as 誠 is no
// separator), and the longest name any of its files can take must fit the file system. That
// longest one is the history kept aside as damaged, with its counter and its journal's "-wal".
#include <cstddef>
#include <string>
#include <string_view>

namespace rovanta {

enum class AccountFile { kPresets, kGoodReview, kBadReview, kHistory, kHeldBuyers, kGoodReviewPool };

enum class AccountNameFit {
  kFits,
  kUnusable,  // empty, ".", "..", or holding a separator or NUL
  kTooLong,   // its longest file name would pass the file system's limit
};

// A damaged history is kept as its name + ".损坏-" + a stamp "YYYYMMDD-HHMMSS", then "-2", "-3",
// ... up to this counter for the first name that is free, and its "-wal" beside it.
inline constexpr size_t kHistoryAsideStampLength = 15;
inline constexpr int kHistoryAsideCounterMax = 9999;

// The most bytes a file of an account adds after the account's name.
[[nodiscard]] size_t LongestAccountFileTail();

// sellerNick is the local (code page 936) text `SellerNick`.
[[nodiscard]] AccountNameFit FitOfAccountName(std::string_view sellerNick);

// The file's name (UTF-8), or empty when the name does not fit. The preset file of an account
// whose preset file would be the installation settings ("endpoints.ini" in any letter case) is
// empty too: such an account keeps its presets in memory.
[[nodiscard]] std::string AccountFileName(std::string_view sellerNick, AccountFile file);

// Whether a file name in the account directory is the settings file or ends with the suffix of
// one of an account's files.
[[nodiscard]] bool IsAccountFileName(std::string_view fileName);

}  // namespace rovanta
