#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/paths.h"
#include "text/ascii.h"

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
  return JoinPath(dir, "." + base + suffix);
}

// A made-up target in dir whose temporary files are what a write probe creates.
std::string JoinedProbePath(const std::string& dir) {
  return JoinPath(dir, "write-probe");
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadPath(path, false);
}

std::optional<std::string> ReadWholeFileOrEmpty(const std::string& path) {
  return ReadPath(path, true);
}

namespace {

// Opens a fresh temporary file for path; -1 with errno set when none can be made.
int CreateTemp(const std::string& path, mode_t mode, std::string& temp) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = TempNameFor(path, attempt);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary name's counter is written in lower-case hexadecimal.
bool AllLowerHexDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsAsciiDigit(c) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

}  // namespace

Outcome WriteWholeFileAtomic(const std::string& path, std::string_view content, unsigned newFileMode) {
  if (path.empty() || path.back() == '/') return Outcome::Failed(EINVAL);

  // A replaced file keeps its mode; a new one gets newFileMode.
  mode_t mode = static_cast<mode_t>(newFileMode & 07777);
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return Outcome::Failed(EISDIR);
    mode = old.st_mode & 07777;
  }

  std::string temp;
  const int fd = CreateTemp(path, mode, temp);
  if (fd < 0) return Outcome::Failed(errno);

  Fd file(fd);
  int failure = 0;
  auto step = [&failure](bool done) {
    if (!done && failure == 0) failure = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(WriteAll(file.get(), content));
  if (ok && mode != 0666) ok = step(::fchmod(file.get(), mode) == 0);
  if (ok) ok = step(::fsync(file.get()) == 0);
  ok = step(file.Close()) && ok;
  if (ok) ok = step(::rename(temp.c_str(), path.c_str()) == 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return Outcome::Failed(failure);
  }

  // The new content is in place; a directory sync makes the rename itself durable. Some file
  // systems refuse fsync on directories, which does not undo the write.
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Outcome::Done();
}

namespace {

OwnFile ReadRegular(const std::string& path, bool ownOnly) {
  OwnFile out;
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return out;
    out.state = errno == ELOOP ? OwnFileState::kRefused : OwnFileState::kUnreadable;
    out.error = errno;
    return out;
  }
  Fd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.state = OwnFileState::kUnreadable;
    out.error = errno;
    return out;
  }
  if (!S_ISREG(st.st_mode) || (ownOnly && st.st_uid != ::geteuid())) {
    out.state = OwnFileState::kRefused;
    return out;
  }
  if (!ReadAll(fd, out.content)) {
    out.state = OwnFileState::kUnreadable;
    out.error = errno != 0 ? errno : EIO;
    out.content.clear();
    return out;
  }
  out.state = OwnFileState::kRead;
  return out;
}

}  // namespace

OwnFile ReadOwnFile(const std::string& path) { return ReadRegular(path, true); }

std::optional<std::string> ReadRegularFile(const std::string& path) {
  OwnFile file = ReadRegular(path, false);
  if (file.state != OwnFileState::kRead) return std::nullopt;
  return std::move(file.content);
}

Outcome OwnFileReplaceable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Outcome::Done() : Outcome::Failed(errno);
  if (S_ISDIR(st.st_mode)) return Outcome::Failed(EISDIR);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return Outcome::Failed(EPERM);
  return Outcome::Done();
}

bool CreatePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // Exactly 0600 whatever the umask, so that the owner can always read it back.
    const bool moded = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return moded;
  }
  return errno == EEXIST && OwnFileReplaceable(path).Ok();
}

Outcome DirectoryTakesNewFiles(const std::string& dir) {
  if (dir.empty()) return Outcome::Failed(ENOENT);
  std::string temp;
  const int fd = CreateTemp(JoinedProbePath(dir), 0600, temp);
  if (fd < 0) return Outcome::Failed(errno);
  ::close(fd);
  ::unlink(temp.c_str());
  return Outcome::Done();
}

std::optional<long> TemporaryFileWriter(std::string_view name) {
  // From the right: four '-'-separated fields after ".tmp-", the target's name before it.
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  std::string_view fields[4];
  for (int i = 3; i >= 0; --i) {
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    fields[i] = name.substr(dash + 1);
    name = name.substr(0, dash);
  }
  constexpr std::string_view kMark = ".tmp";
  if (name.size() <= 1 + kMark.size() || name.substr(name.size() - kMark.size()) != kMark) return std::nullopt;
  if (!AllAsciiDigits(fields[0]) || !AllAsciiDigits(fields[1]) || !AllAsciiDigits(fields[2]) ||
      !AllLowerHexDigits(fields[3]) || fields[0].size() > 9) {
    return std::nullopt;
  }
  return std::stol(std::string(fields[0]));
}

int RemoveStaleTemporaryFiles(const std::string& dir, long long before) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  const long self = static_cast<long>(::getpid());
  int removed = 0;
  while (const dirent* entry = ::readdir(d)) {
    const std::optional<long> writer = TemporaryFileWriter(entry->d_name);
    // No writer of ours has pid 0 or below (kill() would take those for process groups).
    if (!writer || *writer <= 0 || *writer == self) continue;
    // A writer still running may be another copy of the program at work in the same directory.
    if (::kill(static_cast<pid_t>(*writer), 0) == 0 || errno == EPERM) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || static_cast<long long>(st.st_mtime) >= before) continue;
    // What the program made is the user's own and has no other name: another user's file, or a
    // hard link to a file that lives on under another name, was never a temporary file of ours.
    if (st.st_uid != ::geteuid() || st.st_nlink != 1) continue;
    if (::unlinkat(::dirfd(d), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace rovanta
