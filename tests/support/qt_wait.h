#pragma once
// Waiting in tests that drive the real event loop: bounded, never a bare sleep.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace rovanta::test {

// Lets events run until `done` holds or `timeoutMs` has passed; returns `done()`.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Lets events run for `ms`.
inline void Spin(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
}

// Runs `act` once `ready` holds, checked every 50 ms from inside whatever (modal) event loop is
// running by then. Keep the result while the check may run: it stops the check when it goes.
[[nodiscard]] inline std::unique_ptr<QTimer> WhenReady(std::function<bool()> ready, std::function<void()> act) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(50);
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, [t, ready = std::move(ready), act = std::move(act)] {
    if (!ready()) return;
    t->stop();
    act();
  });
  t->start();
  return timer;
}

}  // namespace rovanta::test
