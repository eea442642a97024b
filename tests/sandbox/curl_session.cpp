#include "curl_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>

extern char** environ;

namespace rovanta::test {

std::string CurlResult::Head() const {
  // Heads are separated from what follows by an empty line; keep the last one before the body.
  size_t pos = 0;
  std::string head;
  while (out.compare(pos, 5, "HTTP/") == 0) {
    size_t end = out.find("\r\n\r\n", pos);
    if (end == std::string::npos) return out.substr(pos);
    head = out.substr(pos, end + 4 - pos);
    pos = end + 4;
  }
  return head;
}

std::string CurlResult::Body() const {
  size_t pos = 0;
  while (out.compare(pos, 5, "HTTP/") == 0) {
    size_t end = out.find("\r\n\r\n", pos);
    if (end == std::string::npos) return {};
    pos = end + 4;
  }
  return out.substr(pos);
}

int CurlResult::Status() const {
  std::string h = Head();
  size_t sp = h.find(' ');
  return sp == std::string::npos ? 0 : std::atoi(h.c_str() + sp + 1);
}

CurlSession::CurlSession(const SandboxProcess& sandbox) : sb_(sandbox) {
  static std::atomic<int> counter{0};
  jar_ = sb_.StateDir() + "/curl-jar-" + std::to_string(++counter) + ".txt";
}

std::string CurlSession::BodyFile(const std::string& bytes) const {
  static std::atomic<int> counter{0};
  std::string path = sb_.StateDir() + "/curl-body-" + std::to_string(++counter) + ".bin";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

CurlResult CurlSession::Run(const std::vector<std::string>& extra) const {
  std::vector<std::string> args = {"curl", "-sS", "--cacert", sb_.CaFile(), "-b", jar_, "-c", jar_};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  CurlResult r;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return r;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return r;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "curl", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    r.err = std::string("cannot run curl: ") + std::strerror(rc);
    return r;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool CurlSession::LogIn() const {
  CurlResult r = Run({"-i", "--data-urlencode", "TPL_username=" + sb_.SellerNick(), "--data-urlencode",
                      "TPL_password=" + sb_.Password(), sb_.Url(SandboxHost::kLogin, "/member/login.jhtml")});
  return r.exitCode == 0 && r.Status() == 302 &&
         r.Head().find("Location: " + sb_.Url(SandboxHost::kHome, "/my_taobao.htm")) != std::string::npos;
}

std::string CurlSession::QueryBody(int page) const {
  return "event_submit_do_query=1&closeorder_flag=1&isArchive=false&isArchiveDefault=0&user_type=1&pageNum=" +
         std::to_string(page) +
         "&order=desc&order_type=orderList&isQueryMore=&select_shop_name=&isOwnOfficialShop=false&sellerNumID=" +
         sb_.SellerUserId() +
         "&from_flag=&timeStamp=&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin=&bizOrderHourBegin=00"
         "&bizOrderMinBegin=&bizOrderTimeEnd=&bizOrderHourEnd=00&bizOrderMinEnd=&buyerNick=&auctionStatus=ALL"
         "&commentStatus=I_HAS_NOT_COMMENT&bizOrderId=&logisticsService=ALL&tradeDissension=ALL&auctionType=0"
         "&queryBizType=&shopName=All&action=itemlist/QueryAction";
}

CurlResult CurlSession::Query(int page) const {
  return Run({"-i", "-H", "Content-Type: application/x-www-form-urlencoded", "--data-binary", "@" + BodyFile(QueryBody(page)),
              sb_.Url(SandboxHost::kTrade, "/trade/itemlist/list_sold_items.htm?ommentStatus=I_HAS_NOT_COMMENT")});
}

}  // namespace rovanta::test
