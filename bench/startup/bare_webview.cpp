// The baseline of the start-up figures: a bare Qt WebEngine view that loads one page, trusting
// the given CA the same narrow way the tool does, and nothing else.
//   bare_webview URL CA_PEM
// Prints "loaded_ms=<epoch ms>" when the page has loaded, then "ready" a second later, and runs
// until it is ended.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>

#include "app/ca_trust.h"
#include "app/start_up.h"
#include "app/web_browser.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_webview URL CA_PEM\n");
    return 2;
  }
  rovanta::PrepareWebEngineEnvironment();
  QApplication app(argc, argv);
  auto* profile = new QWebEngineProfile();
  QWebEngineView view;
  auto* page = new rovanta::WebPage(profile, rovanta::LoadCaCertificates(argv[2]), &view);
  view.setPage(page);
  view.resize(925, 640);
  bool reported = false;
  QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) {
    if (reported) return;
    reported = true;
    std::printf("loaded_ms=%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    QTimer::singleShot(1000, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
  });
  view.show();
  page->load(QUrl(QString::fromLocal8Bit(argv[1])));
  const int rc = app.exec();
  delete page;
  delete profile;
  return rc;
}
