#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace rovanta {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failing close (delayed write error) can be seen.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads everything from fd; false on a read error.
bool ReadAll(int fd, std::string& out) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.reserve(static_cast<size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::string> ReadPath(const std::string& path, bool missingIsEmpty) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missingIsEmpty && errno == ENOENT) return std::string();
    return std::nullopt;
  }
  Fd file(fd);
  std::string content;
  if (!ReadAll(file.get(), content)) return std::nullopt;
  return content;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name no other writer (another process, or another thread of this one) picks at the same time.
std::string TempNameFor(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[96];
  std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%u-%llx", static_cast<long>(::getpid()),
                counter.fetch_add(1), attempt, ticks & 0xffffffULL);
  std::string dir = DirectoryOf(path);
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A short hidden name keeps within the file name limit even beside a long file name.
  if (base.size() > 120) base.resize(120);
  return (dir == "/" ? std::string("/") : dir + "/") + "." + base + suffix;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadPath(path, false);
}

std::optional<std::string> ReadWholeFileOrEmpty(const std::string& path) {
  return ReadPath(path, true);
}

bool WriteWholeFileAtomic(const std::string& path, std::string_view content) {
  if (path.empty() || path.back() == '/') return false;

  // A replaced file keeps its mode; a new one gets what the umask allows, as with fopen.
  mode_t mode = 0666;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return false;
    mode = old.st_mode & 07777;
  }

  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameFor(path, attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  Fd file(fd);
  bool ok = WriteAll(file.get(), content);
  if (ok && mode != 0666) ok = ::fchmod(file.get(), mode) == 0;
  if (ok) ok = ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }

  // The new content is in place; a directory sync makes the rename itself durable. Some file
  // systems refuse fsync on directories, which does not undo the write.
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace rovanta
