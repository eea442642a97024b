#pragma once
// A small HTTP/1.1 server over TLS or plain TCP on loopback: one thread per connection,
// keep-alive, the request head kept byte for byte (header order included), and replies that
// can be delayed or replaced by a connection reset.
#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  long long connection = 0;  // per-server connection number, from 1
  bool tls = false;
  std::string method, target, version;
  std::string path, query;  // target split at the first "?"
  std::string head;         // request line and header lines as received, with the blank line
  HeaderList headers;       // in order, names as sent
  std::string body;         // de-chunked when sent chunked

  std::string Header(std::string_view name) const;  // first of that name, case-insensitive
};

struct HttpResponse {
  enum class Action { kSend, kReset };
  int status = 200;
  HeaderList headers;
  std::string body;
  Action action = Action::kSend;
  int delayMs = 0;  // wait this long before the reply (or the reset)
  // When >= 0: the head announces the whole body, only this many body bytes go out, then the
  // connection is closed.
  long long cutAfter = -1;

  void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

class HttpServer {
 public:
  // ctx == nullptr: plain HTTP.
  HttpServer(Handler handler, SSL_CTX* ctx) : handler_(std::move(handler)), ctx_(ctx) {}

  // Binds 127.0.0.1:port (0 picks a free port) and, when it can, [::1] on the same port.
  bool Listen(int port, std::string& error);
  int Port() const { return port_; }
  // Starts the accept threads; returns at once.
  void Start();

 private:
  void AcceptLoop(int listenFd);
  void Serve(int fd);

  Handler handler_;
  SSL_CTX* ctx_;
  int port_ = 0;
  std::vector<int> listenFds_;
  std::atomic<long long> nextConnection_{1};
};

}  // namespace sandbox
