#pragma once
// How the requesting thread spends the time a transfer takes. Without a waiter a transfer runs
// on the thread that asked for it; with one it runs on a worker thread while the waiter keeps the
// asking thread occupied (a user-interface thread keeps its windows painted), and the caller still
// sees one synchronous call.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace rovanta {

// A transfer running on a worker thread, as its waiter sees it.
class TransferInFlight {
 public:
  // Any thread.
  bool Finished() const;
  // `wake` runs once the transfer has finished: on the worker thread as it finishes, or at once
  // (on the calling thread) when it has already. A later call replaces an earlier `wake`.
  void WhenFinished(std::function<void()> wake);
  // Blocks the calling thread plainly until the transfer has finished.
  void BlockUntilFinished() const;
  // The same for at most `timeout`; gives whether it has finished.
  bool BlockUntilFinishedFor(std::chrono::milliseconds timeout) const;
  // Asks the transfer to stop at once (any thread); it then finishes as a failure.
  void Cancel();

  // The worker's side.
  bool CancelRequested() const;
  // `interrupt` runs (on the cancelling thread) when Cancel is called, to wake the worker from
  // its wait for the network; at once when Cancel came first.
  void OnCancel(std::function<void()> interrupt);
  void MarkFinished();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable finishedCv_;
  bool finished_ = false;
  bool cancelled_ = false;
  std::function<void()> wake_;
  std::function<void()> interrupt_;
};

class ReplyWaiter {
 public:
  virtual ~ReplyWaiter() = default;
  // Called on the requesting thread; returns only once transfer.Finished() holds.
  virtual void Wait(TransferInFlight& transfer) = 0;
};

// Runs `work` on a worker thread and waits for it with `waiter`; returns after `work` has
// returned. `work` gets the transfer as the waiter sees it, to watch for a cancel. When no thread
// can be started, `work` runs on the calling thread.
void RunWhileWaiting(ReplyWaiter& waiter, const std::function<void(TransferInFlight&)>& work);

}  // namespace rovanta
