#pragma once
// The descriptors this process holds open, told apart: TCP connections, and the rest (files,
// pipes, libcurl's own socket pairs). The listing's own directory is among the rest, one in every
// count.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace rovanta::test {

struct Descriptors {
  int sockets = 0, others = 0;
  int Total() const { return sockets + others; }
};

inline std::set<std::string> TcpSocketInodes() {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string field;
      for (int i = 0; i < 10 && fields >> field; ++i) {
      }
      inodes.insert(field);  // the tenth column
    }
  }
  return inodes;
}

inline Descriptors OpenDescriptors() {
  namespace fs = std::filesystem;
  const std::set<std::string> tcp = TcpSocketInodes();
  Descriptors d;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    if (ec) continue;  // closed since the listing read it
    const bool isTcp = target.rfind("socket:[", 0) == 0 && tcp.count(target.substr(8, target.size() - 9));
    (isTcp ? d.sockets : d.others) += 1;
  }
  return d;
}

}  // namespace rovanta::test
