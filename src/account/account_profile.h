#pragma once
// The seller's profile, read once per run from the home page: account name and user id, the
// account's review texts and threshold, the avatar, then the sold-order query.
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

inline constexpr int32_t kDefaultAutoRateDays = 5;

// "https://" + avatar host + the avatar path for `sellerUserId`.
[[nodiscard]] std::string AvatarUrl(const Endpoints& endpoints, const std::string& sellerUserId);

// Does nothing when the page holds no profile, so that the next home-page load tries again. A
// user id that is not decimal digits is not taken either: the status bar says the account could
// not be read and the main browser is shown, so that the seller can log in again.
void ReadAccountProfile(Shell& shell, const std::string& pageHtml);

// Whether the page holds the seller's profile, as the home page of a logged-in seller does.
[[nodiscard]] bool HoldsAccountProfile(const std::string& pageHtml);

// ReadAccountProfile without the sold-order query at its end: false (and nothing changed) when
// the page holds no profile. A profile read shows the seller logged in, so the session's login
// counts as restored from here on.
[[nodiscard]] bool ApplyAccountProfile(Shell& shell, const std::string& pageHtml);

// The refresh interval in minutes from the text of the key 刷新间隔: a number of minutes (the
// integer reading), 0 for none; empty, negative or not starting with a digit: 30.
[[nodiscard]] int32_t RefreshMinutesFromText(std::string_view text);

// Steps of the profile read, each usable alone: the per-account files into the globals
// (writing the default review texts where a file is missing or empty) and the refresh interval
// into the session, and the avatar download (no request unless SellerUserId is decimal digits;
// empty on any failure; one that ends on the login host reports the lost login).
void LoadAccountSettings(Shell& shell);
[[nodiscard]] std::string DownloadAvatar(Shell& shell);

}  // namespace rovanta
