#pragma once
// The hops of one request: which replies are redirects, how far they are followed and how each
// one changes the request that goes on, as browsers do.
#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

namespace rovanta {

// Redirect hops followed per request, as many as a browser allows.
inline constexpr int kMaxRedirects = 20;

// An address (UTF-8) as Qt reads it.
[[nodiscard]] QUrl ToQUrl(const std::string& url);

struct HttpHop {
  std::string url;
  std::string method;  // upper case
  bool withBody = false;
  bool dropHost = false;  // the caller's Host header stays off this hop
};

// A reply with one of the redirect statuses (301, 302, 303, 307, 308) and a non-empty Location.
[[nodiscard]] bool IsRedirect(long status, const char* location);

enum class RedirectStep {
  kFollow,     // the current hop is the next one
  kTooMany,    // more than kMaxRedirects
  kDowngrade,  // from https to plain http
};

class RedirectChain {
 public:
  // The first hop: the request as opened (`method` upper case), with its body when it has one.
  RedirectChain(std::string url, std::string method, bool withBody);

  [[nodiscard]] const HttpHop& Current() const { return hop_; }

  // The current hop was redirected with `status` to `location`: makes the hop towards it the
  // current one, unless that would pass kMaxRedirects or leave TLS (then the current hop stays).
  [[nodiscard]] RedirectStep Follow(long status, std::string_view location);

 private:
  HttpHop hop_;
  QString firstAuthority_;
  int followed_ = 0;
};

}  // namespace rovanta
