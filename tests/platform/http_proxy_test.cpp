// HttpRequester behind a proxy set in the environment, as the browser would be: a small loopback
// proxy that tunnels CONNECT to the loopback port asked for and answers plain-http requests itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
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
#include <vector>

#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_process.h"

namespace rovanta {
namespace {

using test::SandboxHost;
using test::SandboxProcess;

int ListenLoopback(int& port) {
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

int ConnectLoopback(int port) {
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

void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Records the head of each request it gets; one thread per connection, all bounded by poll.
class LoopbackProxy {
 public:
  LoopbackProxy() {
    listenFd_ = ListenLoopback(port_);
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
      // Every host is the sandbox's: the tunnel goes to the asked port on loopback.
      const std::string target = head.substr(8, head.find(' ', 8) - 8);
      const int upstream = ConnectLoopback(std::atoi(target.substr(target.rfind(':') + 1).c_str()));
      if (upstream < 0) {
        SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      } else {
        SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
        Pump(fd, upstream);
        ::close(upstream);
      }
    } else if (!head.empty()) {
      SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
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
        SendAll(i == 0 ? b : a, std::string(buf, static_cast<size_t>(n)));
      }
    }
  }

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;  // joined at the end; a test makes only a few
  std::mutex mu_;
  std::vector<std::string> heads_;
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

TEST(HttpRequesterProxy, RequestsTakeTheSystemProxyWithItsExceptionsAndLoopbackStaysDirect) {
  auto sb = SandboxProcess::Start();
  ASSERT_TRUE(sb);
  LoopbackProxy proxy;
  const std::string proxyUrl = "http://seller:pa55@127.0.0.1:" + std::to_string(proxy.Port());
  const std::string login = sb->Url(SandboxHost::kLogin, "/member/login.jhtml");
  const std::string tunnel = "CONNECT " + sb->Host(SandboxHost::kLogin) + " HTTP/1.1";
  struct Case {
    const char* what;
    const char* noProxy;
    std::string url;
    bool trustSandbox;
    std::string proxySees;  // start of the proxy's one request head; empty: it sees none
    HttpFailure failure;
  } cases[] = {
      {"a remote address over http", nullptr, "http://www.rovanta.invalid/page", true,
       "GET http://www.rovanta.invalid/page HTTP/1.1", HttpFailure::None},
      {"a remote address named in no_proxy", ".rovanta.invalid", "http://www.rovanta.invalid/page", true, "",
       HttpFailure::Connect},
      {"loopback, by default direct", nullptr, login, true, "", HttpFailure::None},
      {"loopback with <-loopback>: a tunnel", "<-loopback>", login, true, tunnel, HttpFailure::None},
      {"the same tunnel with an untrusted certificate", "<-loopback>", login, false, tunnel, HttpFailure::Tls},
      {"loopback with <-loopback> but named in no_proxy", "<-loopback>,.market.localhost", login, true, "",
       HttpFailure::None},
  };
  for (const Case& c : cases) {
    ProxyEnvironment env(proxyUrl, c.noProxy);
    proxy.Clear();
    sb->ClearLog();
    CookieStore store;
    HttpOptions options;
    if (c.trustSandbox) options.extraCaFile = sb->CaFile();
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    HttpRequester http(store, options);
    http.Open("get", c.url, false);
    http.Send();
    EXPECT_EQ(http.LastFailure(), c.failure) << c.what << ": " << http.LastFailureDetail();
    const std::vector<std::string> heads = proxy.Heads();
    if (c.proxySees.empty()) {
      EXPECT_TRUE(heads.empty()) << c.what << ": " << (heads.empty() ? "" : heads[0]);
    } else {
      ASSERT_EQ(heads.size(), 1u) << c.what;
      EXPECT_EQ(heads[0].rfind(c.proxySees, 0), 0u) << c.what << ": " << heads[0];
      // The proxy's credentials from the setting (base64 of "seller:pa55").
      EXPECT_NE(heads[0].find("Proxy-Authorization: Basic c2VsbGVyOnBhNTU="), std::string::npos) << c.what;
    }
    if (c.failure == HttpFailure::None) {
      const bool remote = c.url.find("rovanta.invalid") != std::string::npos;
      EXPECT_EQ(http.ResponseBody().rfind(remote ? "via proxy" : "<", 0), 0u) << c.what;
      EXPECT_EQ(sb->RequestLog().size(), remote ? 0u : 1u) << c.what;
    } else {
      EXPECT_EQ(http.ResponseBody(), "") << c.what;
      EXPECT_TRUE(sb->RequestLog().empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace rovanta
