#include "shell/chrome.h"

#include "text/system_texts.h"

namespace rovanta {

bool IsDragHandle(std::string_view controlName) {
  return controlName == "图片框1" || controlName == "外形框1" || controlName == "标签1";
}

int OnDragHandlePressed(Shell&) { return 0; }

void On超级按钮1LeftPressed(Shell& shell) {
  shell.main.超级按钮1.SetCaption(Local(txt::kButtonClosePressed));
  shell.main.超级按钮1.SetHoverBackground(kClosePressedHover);
}

void On超级按钮1LeftReleased(Shell& shell) {
  shell.main.超级按钮1.SetCaption(Local(txt::kButtonClose));
  shell.main.超级按钮1.SetHoverBackground(kCloseRestingHover);
}

void On超级按钮2LeftPressed(Shell& shell) {
  shell.main.超级按钮2.SetCaption(Local(txt::kButtonMinimisePressed));
  shell.main.超级按钮2.SetHoverBackground(kMinimisePressedHover);
}

void On超级按钮2LeftReleased(Shell& shell) {
  shell.main.超级按钮2.SetCaption(Local(txt::kButtonMinimise));
  shell.main.超级按钮2.SetHoverBackground(kMinimiseRestingHover);
}

void On超级按钮2Clicked(Shell& shell) {
  if (shell.globals.SellerNick.empty()) return;
  shell.main.window.SetVisible(false);
  shell.main.托盘图标1.ShowBalloon(
      Balloon{shell.globals.SellerNick, Local(txt::kTrayBalloon), kTrayBalloonKind, kTrayBalloonTimeoutMs});
}

void On超级按钮3Clicked(Shell& shell) {
  // The widget cannot be clicked while disabled; a forwarded click before login is ignored too.
  if (!shell.main.超级按钮3.IsEnabled()) return;
  if (shell.services.windows) shell.services.windows->OpenConfigWindowModal();
}

void On托盘图标1Clicked(Shell& shell) { shell.main.window.SetVisible(true); }

}  // namespace rovanta
