#include "platform/reply_waiter.h"

#include <system_error>
#include <thread>
#include <utility>

namespace rovanta {

bool TransferInFlight::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

void TransferInFlight::WhenFinished(std::function<void()> wake) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (finished_) {
    lock.unlock();
    if (wake) wake();
    return;
  }
  wake_ = std::move(wake);
}

void TransferInFlight::BlockUntilFinished() const {
  std::unique_lock<std::mutex> lock(mutex_);
  finishedCv_.wait(lock, [this] { return finished_; });
}

bool TransferInFlight::BlockUntilFinishedFor(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return finishedCv_.wait_for(lock, timeout, [this] { return finished_; });
}

void TransferInFlight::Cancel() {
  std::function<void()> interrupt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    interrupt = interrupt_;
  }
  if (interrupt) interrupt();
}

bool TransferInFlight::CancelRequested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void TransferInFlight::OnCancel(std::function<void()> interrupt) {
  std::unique_lock<std::mutex> lock(mutex_);
  interrupt_ = std::move(interrupt);
  if (cancelled_ && interrupt_) {
    std::function<void()> now = interrupt_;
    lock.unlock();
    now();
  }
}

void TransferInFlight::MarkFinished() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    wake = std::move(wake_);
    interrupt_ = nullptr;
  }
  finishedCv_.notify_all();
  if (wake) wake();
}

void RunWhileWaiting(ReplyWaiter& waiter, const std::function<void(TransferInFlight&)>& work) {
  TransferInFlight transfer;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        work(transfer);
      } catch (...) {
        // The caller sees the transfer's own result, which stays a failure.
      }
      transfer.MarkFinished();
    });
  } catch (const std::system_error&) {
    work(transfer);
    return;
  }
  // The waiter returns only once the worker has marked the end; joining then waits at most for
  // the worker's last call of `wake`. A waiter that gave up early is waited out by the join as
  // well, so the worker is never left running on the caller's state.
  try {
    waiter.Wait(transfer);
  } catch (...) {
  }
  worker.join();
}

}  // namespace rovanta
