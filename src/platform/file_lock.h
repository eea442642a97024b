#pragma once
// An exclusive lock on a lock file of its own, held for the object's life. The file is made for
// the user alone and never followed through a link. The lock goes with the descriptor, so a
// process that dies leaves no lock behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace rovanta {

class FileLock {
 public:
  static constexpr int kStepMs = 10;

  // Tries to take the lock for at most `waitMs` (0: once).
  FileLock(const std::string& path, int waitMs) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;  // a directory that takes no lock file: neither held nor held elsewhere
    for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kStepMs) {
      if (errno != EWOULDBLOCK || waited >= waitMs) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
        return;
      }
      ::usleep(kStepMs * 1000);
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  [[nodiscard]] bool Held() const { return fd_ >= 0; }
  // Another holder kept it past the wait.
  [[nodiscard]] bool HeldElsewhere() const { return heldElsewhere_; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace rovanta
