#pragma once
// The running program: the shell (globals and models), the one cookie store shared by the
// browser and HttpRequester, the WebEngine profile, the three windows, the tray icon and the
// timers, with every widget event forwarded to its handler.
#include <QList>
#include <QSslCertificate>
#include <functional>
#include <memory>
#include <string>

#include "shell/shell.h"

class QWebEngineProfile;

namespace rovanta {

class ConfigDialog;
class CookieStore;
class CookieSync;
class DiagnosticLog;
class HeldBuyersBinding;
class HistoryBinding;
class MainWindow;
class QtClipboard;
class QtEventLoop;
class QtTranslations;
class RulesBinding;
class SecondaryWindow;
class SingleCopy;
class TimerBinding;
class TrayBinding;
class UiReplyWaiter;
class WebBrowser;

struct ApplicationOptions {
  std::string programDir;    // the program directory (the account files, endpoints.ini)
  std::string exeFileName;   // value name of the browser feature values
  std::string registryPath;  // empty: the user's own registry file
  std::string logPath;       // the diagnostic log's file (--log, ROVANTA_LOG); empty: no log
  // Runs after the globals have been released when the program ends at once (close button,
  // error page), just before the process exits; tests watch the end through it.
  std::function<void()> atImmediateExit;
  // Replaces the immediate exit (tests that must outlive the handler); null: the real one.
  ProgramControl* program = nullptr;
};

class Application {
 public:
  explicit Application(ApplicationOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Loads the main window (its browser starts loading the home page as it is created), runs
  // the window's creation handler, then shows it.
  void Start();

  // The exit routine: releases the globals (once).
  void ReleaseAtExit();

  // Whether this start runs. false when another copy of the program runs on the same account
  // directory: that copy has been asked to show its window, and Start() does nothing.
  [[nodiscard]] bool IsFirstCopy() const;

  Shell& ShellState() { return shell_; }
  CookieStore& Cookies() { return *cookies_; }
  QWebEngineProfile* Profile() const { return profile_; }
  MainWindow* MainWidget() const { return mainWindow_.get(); }
  WebBrowser* MainBrowser() const;
  TrayBinding* Tray() const { return tray_.get(); }
  HistoryBinding* History() const { return history_.get(); }
  RulesBinding* Rules() const { return rules_.get(); }
  // While open, else null.
  SecondaryWindow* SecondaryWidget() const { return secondary_; }
  ConfigDialog* ConfigWidget() const { return config_; }
  const QList<QSslCertificate>& TrustedCas() const { return trustedCas_; }
  UiReplyWaiter* Waiter() const { return replyWaiter_.get(); }

 private:
  class Windows;
  struct OpenConfigWindow;
  void WireMainWindow();
  // A later start asked for the window: it comes out of the tray, or up from the task bar, in front.
  void ShowForLaterStart();

  ApplicationOptions options_;
  std::unique_ptr<DiagnosticLog> log_;  // before the shell, so that it outlives every writer
  std::unique_ptr<QtTranslations> qtTranslations_;  // before every window
  Shell shell_;
  std::unique_ptr<SingleCopy> singleCopy_;
  std::unique_ptr<CookieStore> cookies_;
  QList<QSslCertificate> trustedCas_;
  QWebEngineProfile* profile_ = nullptr;
  std::unique_ptr<CookieSync> cookieSync_;
  std::unique_ptr<QtEventLoop> eventLoop_;
  std::unique_ptr<QtClipboard> clipboard_;
  std::unique_ptr<ProgramControl> exit_;
  std::unique_ptr<Windows> windows_;
  std::unique_ptr<SystemClock> clock_;
  std::unique_ptr<MarketClock> marketClock_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<TrayBinding> tray_;
  std::unique_ptr<HistoryBinding> history_;
  std::unique_ptr<RulesBinding> rules_;  // its items follow the history's in both menus
  std::unique_ptr<HeldBuyersBinding> heldBuyers_;
  std::unique_ptr<TimerBinding> timer1_;
  std::unique_ptr<TimerBinding> timer2_;
  std::unique_ptr<TimerBinding> timer3_;  // the refresh of the lists
  std::unique_ptr<TimerBinding> timer4_;  // the login watch's check
  std::shared_ptr<UiReplyWaiter> replyWaiter_;  // how HttpRequester waits on this thread
  SecondaryWindow* secondary_ = nullptr;
  ConfigDialog* config_ = nullptr;
  std::unique_ptr<OpenConfigWindow> openConfig_;  // the configuration window while it is open
  bool released_ = false;
};

}  // namespace rovanta
