#pragma once
// A small loopback HTTP proxy for the tests of the tool behind a proxy, and the proxy variables
// of the environment set for one case. The proxy records the head of each request; it tunnels
// CONNECT to the asked port on loopback (or to one fixed port), and answers plain-http requests
// itself with "via proxy". A hostile proxy can be played with AnswerConnectWith: its own head
// for every CONNECT (Set-Cookie lines in it, say), a tunnel behind it only for a 2xx.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rovanta::test {

namespace proxy_detail {

inline int ListenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 16);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

inline int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace proxy_detail

// Records the head of each request it gets; one thread per connection, all bounded by poll.
class LoopbackProxy {
 public:
  // upstreamPort: where every tunnel goes; 0 for the port the CONNECT asks for.
  explicit LoopbackProxy(int upstreamPort = 0) : upstreamPort_(upstreamPort) {
    listenFd_ = proxy_detail::ListenLoopback(port_);
    thread_ = std::thread([this] { Accept(); });
  }
  ~LoopbackProxy() {
    stop_ = true;
    thread_.join();
    for (auto& t : connections_) t.join();
    ::close(listenFd_);
  }
  int Port() const { return port_; }
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> lock(mu_);
    return heads_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    heads_.clear();
  }
  // The status line and headers (without the blank line) that answer each CONNECT from now on;
  // the tunnel follows only when the status is 2xx, else the connection closes after the head.
  void AnswerConnectWith(std::string head) {
    std::lock_guard<std::mutex> lock(mu_);
    connectAnswer_ = std::move(head);
  }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd >= 0) connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string head;
    char buf[16384];
    while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      heads_.push_back(head);
    }
    if (head.rfind("CONNECT ", 0) == 0) {
      // Every host is the sandbox's: the tunnel goes to loopback.
      const std::string target = head.substr(8, head.find(' ', 8) - 8);
      const int asked = std::atoi(target.substr(target.rfind(':') + 1).c_str());
      const int upstream = proxy_detail::ConnectLoopback(upstreamPort_ ? upstreamPort_ : asked);
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(mu_);
        answer = connectAnswer_;
      }
      if (upstream < 0) {
        proxy_detail::SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      } else {
        proxy_detail::SendAll(fd, answer + "\r\n\r\n");
        if (answer.rfind("HTTP/1.1 2", 0) == 0) Pump(fd, upstream);
        ::close(upstream);
      }
    } else if (!head.empty()) {
      proxy_detail::SendAll(fd,
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                            "Connection: close\r\n\r\nvia proxy");
    }
    ::close(fd);
  }

  void Pump(int a, int b) {
    char buf[16384];
    while (!stop_) {
      pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (::poll(p, 2, 50) < 0) return;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        proxy_detail::SendAll(i == 0 ? b : a, std::string(buf, static_cast<size_t>(n)));
      }
    }
  }

  int upstreamPort_ = 0;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;  // joined at the end; a test makes only a few
  std::mutex mu_;
  std::vector<std::string> heads_;
  std::string connectAnswer_ = "HTTP/1.1 200 Connection established";
};

// Sets the proxy variables for one case and puts the old ones back afterwards.
class ProxyEnvironment {
 public:
  ProxyEnvironment(const std::string& proxy, const char* noProxy) {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("http_proxy", proxy.c_str(), 1);
    ::setenv("https_proxy", proxy.c_str(), 1);
    if (noProxy) ::setenv("no_proxy", noProxy, 1);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy",
                                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace rovanta::test
