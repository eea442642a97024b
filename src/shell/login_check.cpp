#include "shell/login_check.h"

#include <QByteArray>
#include <QUrl>
#include <string>

#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "text/ascii.h"

namespace rovanta {

namespace {

// "host[:port]" of an absolute address, lower case; empty when it has none.
std::string AuthorityOf(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  const bool https = AsciiLowered(url.substr(0, scheme)) == "https";
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string authority = AsciiLowered(rest);
  constexpr std::string_view kDefaultHttpsPort = ":443";
  if (https && authority.size() > kDefaultHttpsPort.size() &&
      authority.compare(authority.size() - kDefaultHttpsPort.size(), kDefaultHttpsPort.size(), kDefaultHttpsPort) == 0) {
    authority.resize(authority.size() - kDefaultHttpsPort.size());
  }
  return authority;
}

int DefaultPort(const QUrl& url) {
  if (url.scheme() == QLatin1String("https")) return 443;
  if (url.scheme() == QLatin1String("http")) return 80;
  return -1;
}

QUrl ParsedAddress(std::string_view text) {
  QUrl url = QUrl::fromEncoded(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
  return url.isValid() && !url.isRelative() && !url.host().isEmpty() ? url : QUrl();
}

}  // namespace

bool IsAddressOfPage(std::string_view url, std::string_view page) {
  const QUrl a = ParsedAddress(url);
  const QUrl b = ParsedAddress(page);
  if (a.isEmpty() || b.isEmpty()) return false;
  // QUrl keeps scheme and host in lower case already.
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port(DefaultPort(a)) == b.port(DefaultPort(b)) &&
         a.path(QUrl::FullyEncoded) == b.path(QUrl::FullyEncoded);
}

bool IsOnHost(std::string_view url, std::string_view host) {
  if (host.empty()) return false;
  const std::string authority = AuthorityOf(url);
  return !authority.empty() && authority == AuthorityOf(HttpsAddress(host));
}

bool IsOnLoginHost(std::string_view url, const Endpoints& endpoints) { return IsOnHost(url, endpoints.login); }

void DoubtLogin(Shell& shell, std::string_view cause) {
  LoginDoubt& doubt = shell.session.loginDoubt;
  if (shell.session.login.IsLost() || doubt.pending) return;
  doubt.pending = true;
  doubt.failedChecks = 0;
  LogEvent(shell, "login", std::string("state=in-doubt cause=").append(cause.empty() ? "unknown" : cause));
  shell.main.时钟4.SetInterval(kLoginCheckNowMs);
}

bool NoteLoginPageReply(Shell& shell) {
  const HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester || !IsOnLoginHost(requester->FinalUrl(), shell.endpoints)) return false;
  shell.session.login.ReportLost("redirected-to-login");
  return true;
}

}  // namespace rovanta
