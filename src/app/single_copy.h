#pragma once
// One copy of the program per account directory, that is per shop: a lock on a file in that
// directory decides. A second start asks the running copy, through a local socket, to show its
// window (hidden in the tray or not), and ends without waiting for an answer, which may not come
// while the running copy waits for the marketplace.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace rovanta {

class FileLock;

class SingleCopy : public QObject {
 public:
  // Tries the lock of accountDir. A directory where the lock file cannot be made gives every
  // start the lock: no seller is ever kept from starting the program.
  explicit SingleCopy(const std::string& accountDir);
  ~SingleCopy() override;
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  // Whether this start may run: it holds the lock, or no lock could be taken at all.
  [[nodiscard]] bool First() const { return !held_elsewhere_; }

  // The first copy: calls show for every later start that asks.
  void Listen(std::function<void()> show);

  // A later start: asks the first copy to show its window. Bounded: at most two seconds.
  void AskFirstToShow() const;

  // The lock file's name in the account directory.
  static constexpr const char* kLockFileName = ".rovanta.lock";

 private:
  QString socketName_;
  std::unique_ptr<FileLock> lock_;
  bool held_elsewhere_ = false;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace rovanta
