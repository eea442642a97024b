#pragma once
// The shell's services pointed at the test doubles, as the application points them at the real
// browser, event loop, program, clock and cookie store.
#include "platform/cookie_store.h"
#include "shell/shell.h"
#include "support/fakes.h"

namespace rovanta::test {

struct ServiceDoubles {
  ScriptedBrowser& browser;
  ManualEventLoop& loop;
  RecordingProgram& program;
  const Clock& clock;
  CookieStore* cookies = nullptr;       // null: the shell keeps the one it has
  RecordingWindows* windows = nullptr;  // null: the shell opens no window
};

inline void WireServices(Shell& shell, const ServiceDoubles& d) {
  shell.services.超文本浏览框1 = &d.browser;
  shell.services.eventLoop = &d.loop;
  shell.services.program = &d.program;
  shell.services.clock = &d.clock;
  if (d.cookies) shell.services.cookies = d.cookies;
  if (d.windows) shell.services.windows = d.windows;
}

}  // namespace rovanta::test
