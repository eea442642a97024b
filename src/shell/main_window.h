#pragma once
// The main window as plain models, one member per control, each under its control name
// (docs/architecture.md has the glossary).
#include "shell/controls.h"
#include "shell/order_list.h"

namespace rovanta {

// Hover backgrounds (0xBBGGRR) of the three buttons on the title bar: at rest, and while the
// left button holds the close or minimise button down. The configuration button looks like
// the minimise button at rest.
inline constexpr uint32_t kCloseRestingHover = 0x0000FF;
inline constexpr uint32_t kClosePressedHover = 0x808080;
inline constexpr uint32_t kMinimiseRestingHover = 0xFF8080;
inline constexpr uint32_t kMinimisePressedHover = 0xE03058;
inline constexpr uint32_t kConfigHover = kMinimiseRestingHover;

struct MainWindowModel {
  MainWindowModel();

  WindowState window;  // title "Rovanta", the window icon (icon file bytes), visibility
  PictureHolder 图片框1;
  Label 标签1;
  Timer 时钟1;
  Timer 时钟2;
  Timer 时钟3;  // re-reads the sold orders (refresh); stopped and started with the other two
  Timer 时钟4;  // the login watch's own: the check after a reply in doubt; readings leave it alone
  PictureHolder 画板1;  // the hidden 32 x 32 drawing board's background picture
  SuperButton 超级按钮3;
  SuperButton 超级按钮2;
  SuperButton 超级按钮1;
  Label 透明标签1;
  Label 透明标签2;
  OrderList 超级列表框1;
  OrderList 超级列表框2;
  StatusBar 状态条1;
  TrayIcon 托盘图标1;
};

}  // namespace rovanta
