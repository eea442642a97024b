#include "platform/diagnostic_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"

namespace rovanta {
namespace {

std::string LocalTimestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

// Host and path of an address, without scheme, user information, query or fragment.
void SplitUrl(std::string_view url, std::string_view& host, std::string_view& path) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  const auto pathStart = url.find_first_of("/?#");
  host = url.substr(0, pathStart);
  if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  path = pathStart == std::string_view::npos ? std::string_view("/") : url.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) path = "/";
}

}  // namespace

DiagnosticLog::DiagnosticLog(std::string path, std::uintmax_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {
  if (path_.empty()) return;
  static_cast<void>(CreatePrivateFile(path_));  // for the user alone, whatever the umask
  out_.open(path_, std::ios::binary | std::ios::app);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  written_ = ec ? 0 : size;
}

bool DiagnosticLog::IsOpen() const { return out_.is_open(); }

void DiagnosticLog::Write(std::string_view kind, std::string_view fields) {
  if (!out_.is_open()) return;
  std::string line = LocalTimestamp();
  line += ' ';
  line += kind;
  if (!fields.empty()) {
    line += ' ';
    for (char c : fields) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  }
  line += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  RotateIfFull();
  if (!out_.is_open()) return;
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();  // a crash must not lose the lines that led to it
  written_ += line.size();
}

void DiagnosticLog::Request(std::string_view method, std::string_view url, long status, std::size_t bytes, long ms,
                            std::string_view failure) {
  std::string_view host, path;
  SplitUrl(url, host, path);
  std::string fields;
  fields.reserve(96 + host.size() + path.size());
  fields.append("method=").append(method);
  fields.append(" host=").append(host);
  fields.append(" path=").append(path);
  fields.append(" status=").append(std::to_string(status));
  fields.append(" bytes=").append(std::to_string(bytes));
  fields.append(" ms=").append(std::to_string(ms));
  fields.append(" failure=").append(failure.empty() ? std::string_view("none") : failure);
  Write("request", fields);
}

void DiagnosticLog::RotateIfFull() {
  if (written_ < maxBytes_) return;
  out_.close();
  std::error_code ec;
  std::filesystem::rename(path_, path_ + ".1", ec);
  static_cast<void>(CreatePrivateFile(path_));
  out_.open(path_, std::ios::binary | std::ios::trunc);
  written_ = 0;
}

std::string DiagnosticLogPathFrom(int argc, const char* const* argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--log") return argv[i + 1];
  }
  const char* env = std::getenv("ROVANTA_LOG");
  return env ? env : "";
}

}  // namespace rovanta
