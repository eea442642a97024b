#pragma once
// The thread that owns an object which is not thread-safe. The cookie store and the requester are
// used from the thread that made them; since requests run on a transfer worker, builds with
// thread checks (debug and sanitizer builds) stop at once when another thread reaches one.
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rovanta {

class ThreadOwner {
 public:
  [[nodiscard]] bool IsCurrent() const { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

#if defined(ROVANTA_THREAD_CHECKS)
#define ROVANTA_CHECK_OWNING_THREAD(owner, what)                                                    \
  do {                                                                                              \
    if (!(owner).IsCurrent()) {                                                                     \
      std::fprintf(stderr, "%s used from a thread that does not own it\n", what);                  \
      std::abort();                                                                                 \
    }                                                                                               \
  } while (false)
#else
#define ROVANTA_CHECK_OWNING_THREAD(owner, what) \
  do {                                           \
  } while (false)
#endif

}  // namespace rovanta
