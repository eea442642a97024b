#include "app/application.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "account/login_pages.h"
#include "account/login_watch.h"
#include "app/ca_trust.h"
#include "app/config_dialog.h"
#include "app/cookie_sync.h"
#include "app/held_buyers_binding.h"
#include "app/history_binding.h"
#include "app/main_window.h"
#include "app/qt_host.h"
#include "app/qt_translations.h"
#include "app/rules_binding.h"
#include "app/secondary_window.h"
#include "app/single_copy.h"
#include "app/start_up.h"
#include "app/super_button_widget.h"
#include "app/timer_binding.h"
#include "app/tray_binding.h"
#include "app/ui_reply_waiter.h"
#include "app/web_browser.h"
#include "config/account_dir.h"
#include "config/config_window.h"
#include "config/program_dir.h"
#include "orders/refresh_orders.h"
#include "platform/cookie_store.h"
#include "platform/diagnostic_log.h"
#include "platform/endpoints.h"
#include "platform/http_requester.h"
#include "platform/registry.h"
#include "rating/rating_commands.h"
#include "rating/rating_timers.h"
#include "shell/chrome.h"
#include "shell/context_menu.h"
#include "shell/life_cycle.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

std::string StartAddress(const Endpoints& endpoints) { return HttpsAddress(HomePageText(endpoints)); }

void CentreOver(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace

// The configuration window and its model while it is open. It is modal for the seller's input
// but runs no event loop of its own: a reading that was under way when it opened goes on.
struct Application::OpenConfigWindow {
  explicit OpenConfigWindow(Session& session) : busy(session) {}
  ~OpenConfigWindow() { delete window.data(); }  // before the model it shows
  OpenConfigWindow(const OpenConfigWindow&) = delete;
  OpenConfigWindow& operator=(const OpenConfigWindow&) = delete;

  ConfigWindowModel model;
  QPointer<ConfigDialog> window;
  BusyScope busy;  // a refresh waits for it (a bounded wait)
};

// The windows the handlers open: the secondary browser window and the configuration window,
// both modal over the main window, and the pop-up menu 系统.
class Application::Windows : public WindowOpener {
 public:
  explicit Windows(Application& app) : app_(app) {}

  void OpenSecondaryWindowModal() override {
    Shell& shell = app_.shell_;
    SecondaryWindow window(app_.mainWindow_.get(), app_.profile_, app_.trustedCas_);
    window.超文本浏览框2->SetHandlers({nullptr, nullptr, [] { return OnBrowserNewWindow(); }});
    CentreOver(&window);
    Browser* outer = shell.services.超文本浏览框2;
    shell.services.超文本浏览框2 = window.超文本浏览框2;
    SecondaryWindow* outerWindow = app_.secondary_;
    app_.secondary_ = &window;
    OnSecondaryWindowCreated(shell);
    window.exec();
    OnSecondaryWindowDestroyed(shell);
    app_.secondary_ = outerWindow;
    shell.services.超文本浏览框2 = outer;
  }

  void OpenConfigWindowModal() override {
    if (app_.openConfig_) {
      if (app_.openConfig_->window) app_.openConfig_->window->raise();
      return;
    }
    Shell& shell = app_.shell_;
    auto open = std::make_unique<OpenConfigWindow>(shell.session);
    ConfigWindowModel& model = open->model;
    auto* window = new ConfigDialog(model, app_.mainWindow_.get());
    open->window = window;
    window->SetHandlers({[&shell, &model] { On按钮13Clicked(shell, model); },
                         [&shell, &model] { On按钮12Clicked(shell, model); },
                         [&shell, &model] { On按钮11Clicked(shell, model); }});
    CentreOver(window);
    OnConfigWindowCreated(shell, model);
    if (model.closed) return;  // it closed itself before it was ever shown
    app_.config_ = window;
    app_.openConfig_ = std::move(open);
    // Closed: the window and its model go once its own event has returned.
    Application* app = &app_;
    QObject::connect(window, &QDialog::finished, app_.mainWindow_.get(), [app] {
      app->config_ = nullptr;
      QMetaObject::invokeMethod(
          app->mainWindow_.get(), [app] { app->openConfig_.reset(); }, Qt::QueuedConnection);
    });
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
  }

  void PopUpSystemMenu() override {
    MainWindow* main = app_.mainWindow_.get();
    QAction* chosen = main->系统->exec(QCursor::pos());
    if (!chosen) return;
    // The command runs as an event of its own once the list's handler has returned (and never
    // inside a request's wait).
    Shell* shell = &app_.shell_;
    std::function<void()> command;
    if (chosen == main->复制订单号) {
      command = [shell] { On复制订单号Chosen(*shell); };
    } else if (chosen == main->评价选中订单) {
      HistoryBinding* history = app_.history_.get();
      command = [shell, history] { On评价选中订单Chosen(*shell, history->RaterFor(RatingSource::kBatch)); };
    }
    if (command && app_.replyWaiter_) {
      app_.replyWaiter_->PostCommand(std::move(command));
    } else if (command) {
      QMetaObject::invokeMethod(main, std::move(command), Qt::QueuedConnection);
    }
  }

 private:
  Application& app_;
};

Application::Application(ApplicationOptions options)
    : options_(std::move(options)),
      log_(std::make_unique<DiagnosticLog>(options_.logPath)),
      qtTranslations_(std::make_unique<QtTranslations>(log_.get())) {
  SetUpProgramFiles(shell_, options_.programDir, UserDataDirectory(), ProcessStartTime());
  singleCopy_ = std::make_unique<SingleCopy>(AccountDataDir(shell_));
  if (!singleCopy_->First()) {
    log_->Write("start", "copy=later shown=asked");
    singleCopy_->AskFirstToShow();
    return;
  }
  cookies_ = std::make_unique<CookieStore>();
  std::future<QList<QSslCertificate>> trustedCas = LoadCaCertificatesAside(shell_.endpoints.caFile);

  // One profile for both browsers, off the record: cookies and cache live in memory only.
  profile_ = new QWebEngineProfile();
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile_->setSpellCheckEnabled(false);
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  profile_->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  cookieSync_ = std::make_unique<CookieSync>(*cookies_, *profile_->cookieStore());
  trustedCas_ = trustedCas.get();

  eventLoop_ = std::make_unique<QtEventLoop>();
  clipboard_ = std::make_unique<QtClipboard>();
  exit_ = std::make_unique<ImmediateExit>([this] {
    ReleaseAtExit();
    if (options_.atImmediateExit) options_.atImmediateExit();
  });
  windows_ = std::make_unique<Windows>(*this);
  clock_ = std::make_unique<SystemClock>();
  marketClock_ = std::make_unique<MarketClock>(shell_.endpoints.utcOffsetMinutes);

  shell_.services.eventLoop = eventLoop_.get();
  shell_.services.program = options_.program ? options_.program : exit_.get();
  shell_.services.clipboard = clipboard_.get();
  shell_.services.windows = windows_.get();
  shell_.services.clock = clock_.get();
  shell_.services.marketClock = marketClock_.get();
  shell_.services.cookies = cookies_.get();
  if (log_->IsOpen()) shell_.services.log = log_.get();
  WatchLogin(shell_);
}

Application::~Application() {
  if (shell_.globals.HttpRequester) shell_.globals.HttpRequester->SetWaiter(nullptr);
  shell_.services = Services{};
  rules_.reset();
  heldBuyers_.reset();
  history_.reset();
  timer1_.reset();
  timer2_.reset();
  timer3_.reset();
  timer4_.reset();
  tray_.reset();
  openConfig_.reset();
  mainWindow_.reset();
  cookieSync_.reset();
  // The pages are gone; the profile may go now.
  delete profile_;
  profile_ = nullptr;
}

WebBrowser* Application::MainBrowser() const { return mainWindow_ ? mainWindow_->超文本浏览框1 : nullptr; }

bool Application::IsFirstCopy() const { return singleCopy_->First(); }

void Application::ShowForLaterStart() {
  On托盘图标1Clicked(shell_);
  mainWindow_->setWindowState((mainWindow_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->activateWindow();
  LogEvent(shell_, "window", "shown=later-start");
}

void Application::Start() {
  if (!IsFirstCopy()) return;
  mainWindow_ = std::make_unique<MainWindow>(shell_.main, profile_, trustedCas_, StartAddress(shell_.endpoints));
  shell_.services.超文本浏览框1 = mainWindow_->超文本浏览框1;
  tray_ = std::make_unique<TrayBinding>(shell_.main.托盘图标1);
  history_ = std::make_unique<HistoryBinding>(shell_, *mainWindow_, *tray_, options_.registryPath);
  heldBuyers_ = std::make_unique<HeldBuyersBinding>(shell_, *mainWindow_);
  rules_ = std::make_unique<RulesBinding>(shell_, *mainWindow_, *history_->TrayMenu());
  timer1_ = std::make_unique<TimerBinding>(shell_.main.时钟1, [this] { On时钟1Timer(shell_); });
  timer2_ = std::make_unique<TimerBinding>(shell_.main.时钟2,
                                           [this] { On时钟2Timer(shell_, history_->RaterFor(RatingSource::kAuto)); });
  timer3_ = std::make_unique<TimerBinding>(shell_.main.时钟3, [this] { On时钟3Timer(shell_); });
  timer4_ = std::make_unique<TimerBinding>(shell_.main.时钟4, [this] { On时钟4Timer(shell_); });
  WireMainWindow();

  Registry registry = options_.registryPath.empty() ? Registry() : Registry(options_.registryPath);
  OnMainWindowCreated(shell_, *cookies_, registry, options_.exeFileName, EmbeddedBrowserVersion());
  // Requests wait in a local event loop that keeps the window painted; "×" pressed meanwhile
  // cancels the request, logs out and ends the program at once. A long wait says so in the
  // status bar, and the earlier text comes back after it.
  replyWaiter_ = std::make_shared<UiReplyWaiter>();
  replyWaiter_->KeepClicksOn(mainWindow_->超级按钮1, [&shell = shell_] { On超级按钮1Clicked(shell); });
  auto textBeforeWait = std::make_shared<std::string>();
  replyWaiter_->SetLongWaitNotice(
      [&bar = shell_.main.状态条1, textBeforeWait] {
        *textBeforeWait = bar.Text(1);
        bar.SetText(1, Local(txt::kWaitingForMarket));
      },
      [&bar = shell_.main.状态条1, textBeforeWait] {
        if (bar.Text(1) == Local(txt::kWaitingForMarket)) bar.SetText(1, *textBeforeWait);
      });
  if (shell_.globals.HttpRequester) shell_.globals.HttpRequester->SetWaiter(replyWaiter_);

  mainWindow_->CentreOnScreen();
  mainWindow_->show();
  singleCopy_->Listen([this] { ShowForLaterStart(); });
}

void Application::WireMainWindow() {
  Shell& shell = shell_;
  MainWindowHandlers h;
  h.dragHandlePressed = [&shell] { OnDragHandlePressed(shell); };
  h.button1Pressed = [&shell] { On超级按钮1LeftPressed(shell); };
  h.button1Released = [&shell] { On超级按钮1LeftReleased(shell); };
  h.button1Clicked = [&shell] { On超级按钮1Clicked(shell); };
  h.button2Pressed = [&shell] { On超级按钮2LeftPressed(shell); };
  h.button2Released = [&shell] { On超级按钮2LeftReleased(shell); };
  // The tray may have gone since the binding last looked.
  h.button2Clicked = [this, &shell] {
    tray_->CheckTray();
    On超级按钮2Clicked(shell);
  };
  h.button3Clicked = [&shell] { On超级按钮3Clicked(shell); };
  HistoryBinding* history = history_.get();
  h.list1DoubleClicked = [&shell, history] {
    On超级列表框1DoubleClicked(shell, history->RaterFor(RatingSource::kDoubleClick));
  };
  h.list1ContextMenu = [&shell] { On超级列表框1ContextMenu(shell); };
  h.list2DoubleClicked = [&shell, history] {
    On超级列表框2DoubleClicked(shell, history->RaterFor(RatingSource::kDoubleClick));
  };
  h.list2ContextMenu = [&shell] { On超级列表框2ContextMenu(shell); };
  // Closed by the window system: the message loop ends, and with it the program.
  h.closed = [] { QCoreApplication::quit(); };
  mainWindow_->SetHandlers(std::move(h));

  mainWindow_->超文本浏览框1->SetHandlers({[&shell] { OnMainBeforeNavigate(shell); },
                                           [&shell] { OnMainDocumentLoaded(shell); },
                                           [] { return OnBrowserNewWindow(); }});
  tray_->SetClickHandler([&shell] { On托盘图标1Clicked(shell); });
  tray_->SetTrayLostHandler([&shell] { On托盘图标1Lost(shell); });
}

void Application::ReleaseAtExit() {
  if (released_) return;
  released_ = true;
  // Also on the immediate exit, which skips every destructor: the history's file is closed whole.
  if (history_) history_->Close();
  ReleaseGlobals(shell_.globals);
}

}  // namespace rovanta
