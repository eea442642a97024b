#pragma once
// The diagnostic log for the seller's support: off unless the seller names a file. One line per
// event: "<local time with ms> <kind> <fields>", fields as "key=value" separated by blanks.
// Callers pass only what may be shown to a stranger: a method, a host, a path, a status, a count,
// a reason, an order number. Never a cookie, a password, a form body, a query string or a review
// text; the log does not try to recognise them, so the rule is the caller's.
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace rovanta {

class DiagnosticLog {
 public:
  // Opens `path` for appending; an empty path or a file that cannot be opened leaves the log
  // closed (every Write does nothing). When the file grows past maxBytes it is renamed to
  // `path` + ".1" (replacing an older one) and a fresh file begins, so at most two files exist.
  explicit DiagnosticLog(std::string path = {}, std::uintmax_t maxBytes = kDefaultMaxBytes);
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] const std::string& Path() const { return path_; }

  // One line. Line breaks and other control bytes inside `fields` become blanks, so that one
  // event is always one line. Safe to call from any thread.
  void Write(std::string_view kind, std::string_view fields);

  // The request line: "request method=GET host=h path=/p status=200 bytes=n ms=n failure=none".
  // The query string of `url` is dropped.
  void Request(std::string_view method, std::string_view url, long status, std::size_t bytes, long ms,
               std::string_view failure);

  static constexpr std::uintmax_t kDefaultMaxBytes = 8u << 20;

 private:
  void RotateIfFull();

  std::string path_;
  std::uintmax_t maxBytes_;
  std::mutex mutex_;
  std::ofstream out_;
  std::uintmax_t written_ = 0;
};

// The log file the seller asked for: the argument after "--log", else $ROVANTA_LOG; empty for
// none.
[[nodiscard]] std::string DiagnosticLogPathFrom(int argc, const char* const* argv);

}  // namespace rovanta
