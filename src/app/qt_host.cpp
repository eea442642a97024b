#include "app/qt_host.h"

#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

#include "app/qt_text.h"

namespace rovanta {

void QtEventLoop::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtEventLoop::Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms < 0 ? 0 : ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::AllEvents);
}

void QtClipboard::SetText(const std::string& localText) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(localText));
}

void ImmediateExit::ExitNow(int code) {
  if (release_) release_();
  std::fflush(nullptr);
  // Not exit(): static destructors and the engine's own shutdown would run event handlers.
  _exit(code);
}

}  // namespace rovanta
