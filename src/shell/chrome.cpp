#include "shell/chrome.h"

#include "text/system_texts.h"

namespace rovanta {

bool IsDragHandle(std::string_view controlName) {
  return controlName == "图片框1" || controlName == "外形框1" || controlName == "标签1";
}

int OnDragHandlePressed(Shell&) { return 0; }

namespace {

void SetLook(SuperButton& button, std::string_view captionUtf8, uint32_t hoverBackground) {
  button.SetCaption(Local(captionUtf8));
  button.SetHoverBackground(hoverBackground);
}

}  // namespace

void On超级按钮1LeftPressed(Shell& shell) { SetLook(shell.main.超级按钮1, txt::kButtonClosePressed, kClosePressedHover); }
void On超级按钮1LeftReleased(Shell& shell) { SetLook(shell.main.超级按钮1, txt::kButtonClose, kCloseRestingHover); }
void On超级按钮2LeftPressed(Shell& shell) {
  SetLook(shell.main.超级按钮2, txt::kButtonMinimisePressed, kMinimisePressedHover);
}
void On超级按钮2LeftReleased(Shell& shell) { SetLook(shell.main.超级按钮2, txt::kButtonMinimise, kMinimiseRestingHover); }

void On超级按钮2Clicked(Shell& shell) {
  if (shell.globals.SellerNick.empty()) return;
  if (!shell.main.托盘图标1.IsShown()) {
    // With no tray icon to come back through, a hidden window would be lost for good.
    shell.main.window.Minimise();
    return;
  }
  shell.main.window.SetVisible(false);
  shell.main.托盘图标1.ShowBalloon(
      Balloon{shell.globals.SellerNick, Local(txt::kTrayBalloon), kTrayBalloonKind, kTrayBalloonTimeoutMs});
}

void On超级按钮3Clicked(Shell& shell) {
  // The widget cannot be clicked while disabled; a forwarded click before login is ignored too.
  if (!shell.main.超级按钮3.IsEnabled()) return;
  const BusyScope busy(shell.session);  // no refresh under the seller's edits
  if (shell.services.windows) shell.services.windows->OpenConfigWindowModal();
}

void On托盘图标1Clicked(Shell& shell) { shell.main.window.SetVisible(true); }

void On托盘图标1Lost(Shell& shell) {
  if (shell.main.window.IsVisible()) return;
  shell.main.window.SetVisible(true);
  shell.main.window.Minimise();
}

}  // namespace rovanta
