#include "request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "codec.h"
#include "json.h"

namespace sandbox {

bool RequestLog::Open(const std::string& path, std::string& error) {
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
  std::string line = "{\"seq\":" + std::to_string(seq) + ",\"time_ms\":" + std::to_string(ms) +
                     ",\"conn\":" + std::to_string(req.connection) + ",\"scheme\":" + (req.tls ? "\"https\"" : "\"http\"") +
                     ",\"method\":" + JsonQuote(req.method) + ",\"target\":" + JsonQuote(req.target) +
                     ",\"target_b64\":\"" + Base64(req.target) + "\",\"host\":" + JsonQuote(req.Header("Host")) +
                     ",\"label\":" + JsonQuote(label) + ",\"path\":" + JsonQuote(req.path) + ",\"query\":" + JsonQuote(req.query) +
                     ",\"headers\":[";
  for (size_t i = 0; i < req.headers.size(); ++i)
    line += (i ? ",[" : "[") + JsonQuote(req.headers[i].first) + "," + JsonQuote(req.headers[i].second) + "]";
  line += "],\"head_b64\":\"" + Base64(req.head) + "\",\"body_b64\":\"" + Base64(req.body) + "\"";
  if (IsValidUtf8(req.body)) line += ",\"body\":" + JsonQuote(req.body);
  line += ",\"status\":" + std::to_string(status) + ",\"fault\":" + JsonQuote(fault) + "}\n";
  if (fd_ >= 0) {
    std::string_view rest = line;
    while (!rest.empty()) {
      ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(size_t(n));
    }
  }
  return seq;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
    // Nothing to do: the old lines stay.
  }
}

}  // namespace sandbox
