#pragma once
#include <string>
#include <string_view>

namespace rovanta {

class CookieStore;

// Every cookie the store would send to "http://" + domain (HttpOnly included), as one list of
// "name=value" pairs joined by "; ": no blanks, no "=deleted" pair, no pair twice. Empty when
// there is none.
[[nodiscard]] std::string ReadCookies(const CookieStore& store, std::string_view domain);

// The name of a "name=value" pair: the text before the first "=" (the whole pair without one),
// without leading and trailing blanks.
[[nodiscard]] std::string CookieNameOf(std::string_view pair);

}  // namespace rovanta
