#pragma once
// DIR/requests.jsonl: one JSON line per request received, written (one write call) before
// the reply goes out, so that a client that has its reply finds its request in the file.
#include <mutex>
#include <string>

#include "http_server.h"

namespace sandbox {

class RequestLog {
 public:
  bool Open(const std::string& path, std::string& error);
  // Appends the request; returns its 1-based sequence number.
  int Append(const HttpRequest& req, const std::string& label, int status, const std::string& fault);
  void Clear();

 private:
  std::mutex mu_;
  int fd_ = -1;
  int seq_ = 0;
};

}  // namespace sandbox
