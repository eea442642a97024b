#include "app/secondary_window.h"

#include <QWebEngineView>

#include "app/qt_text.h"
#include "app/web_browser.h"
#include "text/system_texts.h"

namespace rovanta {

SecondaryWindow::SecondaryWindow(QWidget* owner, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Velkaro"));
  setWindowTitle(ToQString(Local(txt::kSecondaryTitle)));
  setFixedSize(1004, 675);
  setSizeGripEnabled(false);
  超文本浏览框2 = new WebBrowser(this, profile, std::move(trustedCas));
  超文本浏览框2->View()->setObjectName(QStringLiteral("超文本浏览框2"));
  超文本浏览框2->View()->setGeometry(-144, -152, 1144, 800);
}

}  // namespace rovanta
