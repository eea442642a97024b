#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "codec.h"

namespace sandbox {
namespace {

constexpr size_t kMaxHead = 256 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;
constexpr int kIdleSeconds = 120;     // a kept-alive connection with no request is closed then
constexpr int kHandshakeSeconds = 15;

bool ContainsTokenNoCase(std::string_view value, std::string_view token) {
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    std::string_view part = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    if (EqualsNoCase(part, token)) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

void SetTimeout(int fd, int option, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// The connection's byte stream, TLS or plain.
class Stream {
 public:
  Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  // > 0 bytes read; 0 at the end or on error.
  size_t Read(char* buf, size_t n) {
    if (ssl_) {
      int r = SSL_read(ssl_, buf, int(n));
      return r > 0 ? size_t(r) : 0;
    }
    for (;;) {
      ssize_t r = ::recv(fd_, buf, n, 0);
      if (r < 0 && errno == EINTR) continue;
      return r > 0 ? size_t(r) : 0;
    }
  }
  bool Write(std::string_view data) {
    while (!data.empty()) {
      if (ssl_) {
        int r = SSL_write(ssl_, data.data(), int(data.size()));
        if (r <= 0) return false;
        data.remove_prefix(size_t(r));
      } else {
        ssize_t r = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data.remove_prefix(size_t(r));
      }
    }
    return true;
  }
  // Reads more bytes into buf; false at the end of the stream.
  bool Fill(std::string& buf) {
    char chunk[16384];
    size_t n = Read(chunk, sizeof chunk);
    if (n == 0) return false;
    buf.append(chunk, n);
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

// Reads a chunked body from buf/stream (buf holds the bytes after the head). Returns false on
// a malformed or overlong body.
bool ReadChunked(Stream& s, std::string& buf, std::string& body) {
  size_t pos = 0;
  for (;;) {
    size_t eol;
    while ((eol = buf.find("\r\n", pos)) == std::string::npos) {
      if (buf.size() - pos > 1024 || !s.Fill(buf)) return false;
    }
    size_t size = std::strtoull(buf.substr(pos, eol - pos).c_str(), nullptr, 16);
    pos = eol + 2;
    if (size == 0) {
      // Trailers end with an empty line.
      for (;;) {
        while ((eol = buf.find("\r\n", pos)) == std::string::npos) {
          if (buf.size() - pos > 8192 || !s.Fill(buf)) return false;
        }
        bool empty = eol == pos;
        pos = eol + 2;
        if (empty) break;
      }
      buf.erase(0, pos);
      return true;
    }
    if (body.size() + size > kMaxBody) return false;
    while (buf.size() < pos + size + 2)
      if (!s.Fill(buf)) return false;
    body.append(buf, pos, size);
    pos += size + 2;
  }
}

// Takes the head, up to the first empty line, from buf/stream into `head`; false when the
// stream ends first or the head grows past kMaxHead.
bool ReadHead(Stream& s, std::string& buf, std::string& head) {
  size_t end;
  while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
    if (buf.size() > kMaxHead || !s.Fill(buf)) return false;
  }
  head = buf.substr(0, end + 4);
  buf.erase(0, end + 4);
  return true;
}

// Splits req.head into the request line's parts and the header lines; false when the request
// line has no two spaces.
bool ParseHead(HttpRequest& req) {
  size_t lineEnd = req.head.find("\r\n");
  std::string_view line(req.head.data(), lineEnd);
  size_t sp1 = line.find(' ');
  size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  req.method = std::string(line.substr(0, sp1));
  req.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  req.version = std::string(line.substr(sp2 + 1));
  size_t q = req.target.find('?');
  req.path = req.target.substr(0, q);
  req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);

  size_t pos = lineEnd + 2;
  while (pos < req.head.size()) {
    size_t e = req.head.find("\r\n", pos);
    std::string_view h(req.head.data() + pos, e - pos);
    pos = e + 2;
    if (h.empty()) break;
    size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = h.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    req.headers.emplace_back(std::string(h.substr(0, colon)), std::string(value));
  }
  return true;
}

enum class BodyRead { kRead, kTooLarge, kBroken };

// Reads the body the head announces into req.body, chunked or by length, after a
// "100 Continue" when the client waits for one.
BodyRead ReadBody(Stream& s, std::string& buf, HttpRequest& req) {
  bool chunked = ContainsTokenNoCase(req.Header("Transfer-Encoding"), "chunked");
  std::string lengthText = req.Header("Content-Length");
  size_t length = lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
  if (length > kMaxBody) return BodyRead::kTooLarge;
  if (EqualsNoCase(req.Header("Expect"), "100-continue") && (chunked || buf.size() < length))
    s.Write("HTTP/1.1 100 Continue\r\n\r\n");
  if (chunked) return ReadChunked(s, buf, req.body) ? BodyRead::kRead : BodyRead::kBroken;
  while (buf.size() < length)
    if (!s.Fill(buf)) return BodyRead::kBroken;
  req.body = buf.substr(0, length);
  buf.erase(0, length);
  return BodyRead::kRead;
}

bool WantsClose(const HttpRequest& req) {
  return EqualsNoCase(req.version, "HTTP/1.0") ? !ContainsTokenNoCase(req.Header("Connection"), "keep-alive")
                                               : ContainsTokenNoCase(req.Header("Connection"), "close");
}

// The head announces the whole body even when the reply is cut short after res.cutAfter bytes.
std::string ReplyBytes(const HttpRequest& req, const HttpResponse& res, bool close, bool cut) {
  std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
  for (const auto& [n, v] : res.headers) out += n + ": " + v + "\r\n";
  out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
  if (req.method != "HEAD") out += cut ? res.body.substr(0, size_t(res.cutAfter)) : res.body;
  return out;
}

// Answers the requests of one connection until it is to end; gives whether it ends with a reset.
bool ServeRequests(Stream& stream, const Handler& handler, long long connection, bool tls) {
  std::string buf;
  for (;;) {
    HttpRequest req;
    req.connection = connection;
    req.tls = tls;
    if (!ReadHead(stream, buf, req.head)) return false;
    if (!ParseHead(req)) {
      stream.Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return false;
    }
    switch (ReadBody(stream, buf, req)) {
      case BodyRead::kRead:
        break;
      case BodyRead::kTooLarge:
        stream.Write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return false;
      case BodyRead::kBroken:
        return false;
    }
    const bool close = WantsClose(req);

    HttpResponse res;
    handler(req, res);
    if (res.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(res.delayMs));
    if (res.action == HttpResponse::Action::kReset) return true;
    const bool cut = res.cutAfter >= 0 && size_t(res.cutAfter) < res.body.size();
    if (!stream.Write(ReplyBytes(req, res, close, cut)) || close || cut) return false;
  }
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (EqualsNoCase(n, name)) return v;
  return {};
}

bool HttpServer::Listen(int port, std::string& error) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 256) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  listenFds_.push_back(fd);

  // Clients may try ::1 first for *.localhost; answer there too when the port is free.
  int fd6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd6 >= 0) {
    setsockopt(fd6, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd6, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_in6 a6{};
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(uint16_t(port_));
    a6.sin6_addr = in6addr_loopback;
    if (::bind(fd6, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0 && ::listen(fd6, 256) == 0)
      listenFds_.push_back(fd6);
    else
      ::close(fd6);
  }
  return true;
}

void HttpServer::Start() {
  for (int fd : listenFds_) std::thread([this, fd] { AcceptLoop(fd); }).detach();
}

void HttpServer::AcceptLoop(int listenFd) {
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::thread([this, fd] { Serve(fd); }).detach();
  }
}

void HttpServer::Serve(int fd) {
  long long connection = nextConnection_++;
  SSL* ssl = nullptr;
  if (ctx_) {
    SetTimeout(fd, SO_RCVTIMEO, kHandshakeSeconds);
    SetTimeout(fd, SO_SNDTIMEO, kHandshakeSeconds);
    ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  SetTimeout(fd, SO_RCVTIMEO, kIdleSeconds);
  SetTimeout(fd, SO_SNDTIMEO, 60);
  Stream stream(fd, ssl);
  const bool reset = ServeRequests(stream, handler_, connection, ssl != nullptr);

  if (reset) {
    // Linger 0 turns the close into a TCP reset.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else if (ssl) {
    SSL_shutdown(ssl);
  }
  if (ssl) SSL_free(ssl);
  ::close(fd);
}

}  // namespace sandbox
