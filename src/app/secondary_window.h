#pragma once
// The secondary browser window "Velkaro": client 1004 x 675, fixed border with caption, close
// and minimise boxes, centred, holding the browser 超文本浏览框2.
#include <QDialog>
#include <QList>
#include <QSslCertificate>

class QWebEngineProfile;

namespace rovanta {

class WebBrowser;

class SecondaryWindow : public QDialog {
  Q_OBJECT
 public:
  SecondaryWindow(QWidget* owner, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas);
  WebBrowser* 超文本浏览框2;
};

}  // namespace rovanta
