// How long the user-interface thread stays away from its event loop while a rating meets a
// reply that the sandbox stalls for 5 s: once with the requests waiting on the calling thread
// (the baseline, in the same run) and once with the application's own waiting. An event-loop
// probe inside the process measures it (below).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <memory>
#include <thread>

#include "app/application.h"
#include "app/start_up.h"
#include "app/ui_reply_waiter.h"
#include "platform/http_requester.h"
#include "rating/rating_commands.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/system_texts.h"

namespace {

using namespace rovanta;
using Clock = std::chrono::steady_clock;

constexpr int kStallMs = 5000;

// Posts a repaint request to an object of the UI thread every 2 ms from another thread and
// keeps the longest time one took to be delivered: how long the thread stayed away from its
// event loop (within the 2 ms of the sampling).
class LoopProbe : public QObject {
 public:
  LoopProbe() {
    thread_ = std::thread([this] {
      while (!stop_) {
        QCoreApplication::postEvent(this, new Stamp(Clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~LoopProbe() override {
    stop_ = true;
    thread_.join();
    QCoreApplication::removePostedEvents(this);
  }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::UpdateRequest) return QObject::event(e);
    const auto late = Clock::now() - static_cast<Stamp*>(e)->posted;
    if (late > longest_) longest_ = late;
    return true;
  }

 private:
  struct Stamp : QEvent {
    explicit Stamp(Clock::time_point at) : QEvent(QEvent::UpdateRequest), posted(at) {}
    Clock::time_point posted;
  };
  std::thread thread_;
  std::atomic<bool> stop_{false};
  Clock::duration longest_{};
};

struct Outcome {
  double longestMs = -1;
  double ratingMs = -1;
  std::string status;
};

Outcome RateOnce(Application& app, test::SandboxProcess& sb, const std::string& order) {
  Shell& shell = app.ShellState();
  shell.main.超级列表框1.InsertTop({order});
  shell.main.超级列表框1.SelectOnly(0);
  shell.main.状态条1.SetText(1, "");
  sb.SetFault(test::SandboxTarget::kRatingForm, "stall", test::SandboxFaultOptions().Ms(kStallMs).Times(1));
  Outcome out;
  QEventLoop loop;
  std::unique_ptr<LoopProbe> probe;
  QTimer::singleShot(100, [&] {
    const auto start = Clock::now();
    On超级列表框1DoubleClicked(shell);
    out.ratingMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Let the loop block once more, so that the stretch that held the rating is closed.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
  });
  probe = std::make_unique<LoopProbe>();
  loop.exec();
  out.longestMs = probe->LongestMs();
  out.status = shell.main.状态条1.Text(1);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWebEngineEnvironment();
  QApplication qtApp(argc, argv);
  auto sb = test::SandboxProcess::Start(std::string(test::kDataDir) + "/rating/seed.json");
  if (!sb) return 1;
  test::TempDir dir;
  test::TempDir::Write(dir.File("endpoints.ini"),
                       "[endpoints]\r\nhome=127.0.0.1:9\r\nlogin=127.0.0.1:9\r\nrating=" +
                           sb->Host(test::SandboxHost::kRating) + "\r\ntrade=" + sb->Host(test::SandboxHost::kTrade) +
                           "\r\ncookie_domain=market.localhost\r\n[tls]\r\nca_file=" + sb->CaFile() + "\r\n");
  ApplicationOptions options;
  options.programDir = dir.path();
  options.exeFileName = "rovanta-bench";
  options.registryPath = dir.File("registry.ini");
  Application app(options);
  app.Start();
  sb->LogInto(app.Cookies());
  app.ShellState().globals.GeneralGoodReview = Local("好评");
  HttpRequester& http = *app.ShellState().globals.HttpRequester;

  // Baseline: the transfer blocks the thread that asked for it.
  http.SetWaiter(nullptr);
  const Outcome blocking = RateOnce(app, *sb, "1001");
  // The application's waiting (non-owning: the application keeps its waiter).
  http.SetWaiter(std::shared_ptr<ReplyWaiter>(std::shared_ptr<ReplyWaiter>(), app.Waiter()));
  const Outcome waiting = RateOnce(app, *sb, "1002");

  const bool rated = blocking.status == Local(txt::kRated) && waiting.status == Local(txt::kRated);
  std::printf("\nA rating whose form reply is stalled %d ms by the sandbox (offscreen, one run).\n", kStallMs);
  std::printf("%-34s %14s %18s\n", "requests wait", "rating ms", "longest away ms");
  std::printf("%-34s %14.1f %18.1f\n", "on the calling thread (baseline)", blocking.ratingMs, blocking.longestMs);
  std::printf("%-34s %14.1f %18.1f\n", "in the local event loop", waiting.ratingMs, waiting.longestMs);
  std::printf("ratio longest away / baseline: %.4f; goal <= 100 ms: %s; both ratings done: %s\n",
              waiting.longestMs / blocking.longestMs, waiting.longestMs <= 100.0 ? "met" : "NOT met",
              rated ? "yes" : "NO");
  app.ReleaseAtExit();
  return rated ? 0 : 1;
}
