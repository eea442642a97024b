// The secondary window as the window manager sees it: fixed size and no maximise function in the
// hints Qt writes, as soon as it is mapped, and no maximise action in openbox's list.
//
// Under openbox's default title layout ("NLIMC") its frame still draws a maximise button between
// the label and the minimise button for such a window: openbox keeps a disabled button wherever
// a present button lies between it and the label, so that the others do not move (with "NLMIC"
// the same window shows none). That button is the window manager's own drawing, not a hint of
// ours; the picture taken right after the map is kept in the artefacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWebEngineProfile>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/qt_wait.h"
#include "app/secondary_window.h"
#include "desktop/desktop_session.h"

namespace rovanta {
namespace {

constexpr unsigned kMwmHintsFunctions = 1;
constexpr unsigned kMwmHintsDecorations = 2;
constexpr unsigned kMwmFuncMaximize = 0x10;
constexpr unsigned kMwmDecorMaximize = 0x40;

struct WindowHints {
  std::vector<unsigned> motif;  // flags, functions, decorations, input mode, status
  std::optional<std::pair<int, int>> minSize, maxSize;
  std::string allowedActions;   // empty while the window manager has set none
};

std::pair<int, int> SizeAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  int w = -1, h = -1;
  if (at != std::string::npos) std::sscanf(text.c_str() + at + label.size(), " %d by %d", &w, &h);
  return {w, h};
}

WindowHints ReadHints(WId window) {
  WindowHints hints;
  const std::string out = test::RunTool("xprop -id " + std::to_string(window) +
                                        " _MOTIF_WM_HINTS WM_NORMAL_HINTS _NET_WM_ALLOWED_ACTIONS");
  if (const size_t m = out.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = "); m != std::string::npos) {
    const char* p = out.c_str() + m + std::string("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ").size();
    unsigned v = 0;
    int used = 0;
    while (std::sscanf(p, "%x%n", &v, &used) == 1) {
      hints.motif.push_back(v);
      p += used;
      if (*p != ',') break;
      ++p;
    }
  }
  if (out.find("program specified minimum size:") != std::string::npos) {
    hints.minSize = SizeAfter(out, "program specified minimum size:");
  }
  if (out.find("program specified maximum size:") != std::string::npos) {
    hints.maxSize = SizeAfter(out, "program specified maximum size:");
  }
  if (const size_t a = out.find("_NET_WM_ALLOWED_ACTIONS(ATOM) = "); a != std::string::npos) {
    hints.allowedActions = out.substr(a, out.find('\n', a) - a);
  }
  return hints;
}

void ExpectFixedWithoutMaximise(const WindowHints& hints, const QSize& size, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_GE(hints.motif.size(), 3u);
  EXPECT_TRUE(hints.motif[0] & kMwmHintsFunctions);
  EXPECT_TRUE(hints.motif[0] & kMwmHintsDecorations);
  EXPECT_FALSE(hints.motif[1] & kMwmFuncMaximize);
  EXPECT_FALSE(hints.motif[2] & kMwmDecorMaximize);
  const std::pair<int, int> expected{size.width(), size.height()};
  EXPECT_EQ(hints.minSize, expected);
  EXPECT_EQ(hints.maxSize, expected);
}

TEST(UnderOpenbox, TheSecondaryWindowIsFixedAndNotMaximisableFromItsFirstMap) {
  if (!test::DesktopSession::Current().Running()) GTEST_SKIP() << test::DesktopSession::Current().Problem();
  QWidget owner;
  owner.resize(400, 300);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QWebEngineProfile profile;
  SecondaryWindow window(&owner, &profile, {});

  // Shown, the native window is made anew for the web view's surface, so it is read once mapped.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const WId id = window.winId();
  WindowHints mapped = ReadHints(id);
  ExpectFixedWithoutMaximise(mapped, window.size(), "right after the first map");
  const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
  // openbox lists the window's actions when it manages it.
  ASSERT_TRUE(test::WaitFor([&] { return !(mapped = ReadHints(id)).allowedActions.empty(); }, 5000));
  EXPECT_EQ(mapped.allowedActions.find("MAXIMIZE"), std::string::npos) << mapped.allowedActions;
  EXPECT_EQ(mapped.allowedActions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << mapped.allowedActions;
  EXPECT_NE(mapped.allowedActions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << mapped.allowedActions;

  QDir().mkpath(QStringLiteral(ROVANTA_DESKTOP_ARTEFACTS));
  EXPECT_TRUE(shot.save(QStringLiteral(ROVANTA_DESKTOP_ARTEFACTS "/secondary_window_openbox.png")));
  window.close();
}

}  // namespace
}  // namespace rovanta
