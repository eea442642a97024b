/*
 * Resolves a per-user base directory from the environment, then the password database, giving an
 * absolute path or empty text.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rovanta {

std::string XdgBaseDirectory(const char* variable, std::string_view underHome) {
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                                         pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  // Without this return, JoinPath would turn an empty home and ".config" into "/.config", directly
  // under the root.
  if (home.empty()) return {};
  return JoinPath(home, underHome);
}

}  // namespace rovanta
