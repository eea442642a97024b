#pragma once
// The login state machine of the main browser: what each page kind, told by its address, does;
// and the secondary browser window's two events.
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

// The login page's switch to its password form; only the login page carries it.
inline constexpr std::string_view kLoginFormSwitchId = "J_Quick2Static";

// The pages told by their address, from the endpoint settings: host (with any port) and path;
// the error page's text is a whole plain-http address. An address is that page when its scheme
// (https, the error page's http), host, port and path are the page's exactly (IsAddressOfPage);
// its query and fragment play no part. The verification page's text is VerificationPageText, in
// platform/endpoints.h.
[[nodiscard]] std::string HomePageText(const Endpoints& endpoints);
[[nodiscard]] std::string LoginPageText(const Endpoints& endpoints);
[[nodiscard]] std::string ArchivedDetailPageText(const Endpoints& endpoints);
[[nodiscard]] std::string ErrorPageText(const Endpoints& endpoints);

// Whether `address` is the page of `pageText` (one of the texts above).
[[nodiscard]] bool IsPage(const std::string& address, const std::string& pageText);

// 超文本浏览框1, before a navigation (its address is the one about to open). Whether the
// navigation goes ahead is the browser's decision, not this handler's. On the error page the
// program ends at once with exit code 0.
void OnMainBeforeNavigate(Shell& shell);

// 超文本浏览框1, a document (or a frame) has loaded.
void OnMainDocumentLoaded(Shell& shell);

// The secondary window: created (its browser goes to PendingDetailUrl) and about to be destroyed.
void OnSecondaryWindowCreated(Shell& shell);
void OnSecondaryWindowDestroyed(Shell& shell);

// The new-window event of either browser: every pop-up is refused.
[[nodiscard]] bool OnBrowserNewWindow();

}  // namespace rovanta
