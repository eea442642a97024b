#pragma once
// Services the handlers ask of the running application; tests substitute their own.
#include <string>
#include <string_view>

namespace rovanta {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Lets pending window and timer events run, then returns.
  virtual void ProcessPendingEvents() = 0;
  // Waits `ms` while pending events go on being processed.
  virtual void Pause(int ms) = 0;
};

class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // Ends the program at once: no further handler or timer runs, the globals are released,
  // the exit status is `code`. The real implementation does not return.
  virtual void ExitNow(int code) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& localText) = 0;
};

class WindowOpener {
 public:
  virtual ~WindowOpener() = default;
  // Opens the secondary browser window modally; returns when the user has closed it.
  virtual void OpenSecondaryWindowModal() = 0;
  // Opens the configuration window modally; returns when it has been closed.
  virtual void OpenConfigWindowModal() = 0;
  // Pops up the menu 系统 at the mouse position.
  virtual void PopUpSystemMenu() = 0;
};

}  // namespace rovanta
