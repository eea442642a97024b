#include "shell/life_cycle.h"

#include <memory>
#include <string>

#include "cookies/expire_cookies.h"
#include "platform/browser_features.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "platform/registry.h"

namespace rovanta {

void OnMainWindowCreated(Shell& shell, CookieStore& cookies, Registry& registry, std::string_view exeFileName,
                         std::string_view browserVersion) {
  HttpOptions options;
  options.extraCaFile = shell.endpoints.caFile;
  options.log = shell.services.log;
  shell.globals.HttpRequester = std::make_shared<HttpRequester>(cookies, options);
  registry.SetMachineString(kBrowserVersionValue, std::string(browserVersion));
  WriteBrowserFeatureValues(registry, exeFileName);
}

void On超级按钮1Clicked(Shell& shell) {
  if (shell.services.cookies) ExpireMarketplaceCookies(*shell.services.cookies, shell.endpoints.cookieDomain);
  if (shell.services.program) shell.services.program->ExitNow(0);
}

}  // namespace rovanta
