#pragma once
// The main window's own chrome: drag handles, the close and minimise buttons' press looks,
// minimise to the tray with a balloon, restore from the tray, and the configuration button.
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

inline constexpr int kTrayBalloonKind = 1;  // information
inline constexpr int kTrayBalloonTimeoutMs = 3000;

// Whether a left-button press on the control named `controlName` (its UTF-8 control name)
// moves the window: 图片框1, 外形框1 and 标签1, nothing else.
bool IsDragHandle(std::string_view controlName);

// Left button pressed on a drag handle. The move itself is the window system's (the app starts
// a system move of the main window); the engine has nothing to change. Returns 0.
int OnDragHandlePressed(Shell& shell);

void On超级按钮1LeftPressed(Shell& shell);
void On超级按钮1LeftReleased(Shell& shell);
void On超级按钮2LeftPressed(Shell& shell);
void On超级按钮2LeftReleased(Shell& shell);

// Minimise to the tray; before a login (SellerNick empty) the window cannot be hidden. Where the
// desktop shows no tray icon, the window is minimised to the task bar instead, with no balloon.
void On超级按钮2Clicked(Shell& shell);

// Opens the configuration window modally; returns when it has been closed.
void On超级按钮3Clicked(Shell& shell);

// Left button released over the tray icon: the main window shows again.
void On托盘图标1Clicked(Shell& shell);

// The desktop's tray has gone: a window hidden in it comes back, minimised to the task bar.
void On托盘图标1Lost(Shell& shell);

}  // namespace rovanta
