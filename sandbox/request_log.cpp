/*
 * Numbers each request, describes it as JSON and appends it to a file. Nothing reaches the disk
 * until Open has succeeded, but Append still counts and returns numbers without it. Append and
 * Clear share one mutex, held through the write, so lines stand in sequence order even when
 * several connections log at once.
 */
#include "request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "codec.h"
#include "json.h"

namespace sandbox {

bool RequestLog::Open(const std::string& path, std::string& error) {
  // O_APPEND sends each write to the current end of the file, so the first line after Clear starts
  // at offset 0 and leaves no hole.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

int RequestLog::Append(const HttpRequest& req, const std::string& label, int status, const std::string& fault) {
  std::lock_guard<std::mutex> lock(mu_);
  int seq = ++seq_;
  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  Json headers = Json::Array();
  for (const auto& [name, value] : req.headers)
    headers.Push(std::move(Json::Array().Push(Json::String(name)).Push(Json::String(value))));
  Json entry = Json::Object();
  entry.Set("seq", Json::Number(seq))
      .Set("time_ms", Json::Number(ms))
      .Set("conn", Json::Number(req.connection))
      .Set("scheme", Json::String(req.tls ? "https" : "http"))
      .Set("method", Json::String(req.method))
      .Set("target", Json::String(req.target))
      .Set("target_b64", Json::String(Base64(req.target)))
      .Set("host", Json::String(req.Header("Host")))
      .Set("label", Json::String(label))
      .Set("path", Json::String(req.path))
      .Set("query", Json::String(req.query))
      .Set("headers", std::move(headers))
      .Set("head_b64", Json::String(Base64(req.head)))
      .Set("body_b64", Json::String(Base64(req.body)));
  // The readable body is added only when it is valid UTF-8; a GBK form is usually kept in body_b64
  // alone.
  if (IsValidUtf8(req.body)) entry.Set("body", Json::String(req.body));
  entry.Set("status", Json::Number(status)).Set("fault", Json::String(fault));
  const std::string line = entry.Dump() + "\n";
  if (fd_ >= 0) {
    std::string_view rest = line;
    // Continues after a partial write and retries after a signal. Another error ends the loop, and
    // the request keeps its number.
    while (!rest.empty()) {
      ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(size_t(n));
    }
  }
  return seq;
}

// The counter goes on: if 5 was the last number before, the next line is 6.
void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
    // Nothing to do: the old lines stay.
  }
}

}  // namespace sandbox
