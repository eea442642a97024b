#pragma once
#include <string>
#include <string_view>

namespace rovanta {

// The domain a cookie's domain attribute names for a URL or bare host: the host, lower-cased,
// without scheme, path and port, cut down to its last two labels. Empty when no host is found.
[[nodiscard]] std::string DomainOfUrl(std::string_view urlOrHost);

}  // namespace rovanta
