#pragma once
// The running application's services: pending events and pauses, the clipboard, and the end
// of the program.
#include <functional>

#include "platform/host.h"

namespace rovanta {

class QtEventLoop : public EventLoop {
 public:
  void ProcessPendingEvents() override;
  void Pause(int ms) override;
};

class QtClipboard : public Clipboard {
 public:
  void SetText(const std::string& localText) override;
};

// Ends the process at once: `release` (the globals' release and anything else that must run
// at exit) runs, then the process exits with the code, so no further handler or timer can run.
class ImmediateExit : public ProgramControl {
 public:
  explicit ImmediateExit(std::function<void()> release) : release_(std::move(release)) {}
  [[noreturn]] void ExitNow(int code) override;

 private:
  std::function<void()> release_;
};

}  // namespace rovanta
