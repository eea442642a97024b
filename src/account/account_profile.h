#pragma once
// The seller's profile, read once per run from the home page: account name and user id, the
// account's review texts and threshold, the avatar, then the sold-order query.
#include <string>

#include "shell/shell.h"

namespace rovanta {

inline constexpr int32_t kDefaultAutoRateDays = 5;

// "https://" + avatar host + the avatar path for `sellerUserId`.
std::string AvatarUrl(const Endpoints& endpoints, const std::string& sellerUserId);

// Does nothing when the page holds no profile, so that the next home-page load tries again. A
// user id that is not decimal digits is not taken either: the status bar says the account could
// not be read and the main browser is shown, so that the seller can log in again.
void ReadAccountProfile(Shell& shell, const std::string& pageHtml);

// Steps of the profile read, each usable alone: the per-account files into the globals
// (writing the default review texts where a file is missing or empty), and the avatar
// download (no request unless SellerUserId is decimal digits; empty on any failure).
void LoadAccountSettings(Shell& shell);
std::string DownloadAvatar(Shell& shell);

}  // namespace rovanta
