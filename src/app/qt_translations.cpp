#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <string>

#include "platform/diagnostic_log.h"

namespace rovanta {

QtTranslations::QtTranslations(DiagnosticLog* log) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qt_zh_CN is Qt's catalogue of catalogues: qtbase's texts and the other modules'.
  if (translator_.load(QStringLiteral("qt_zh_CN"), dir)) installed_ = QCoreApplication::installTranslator(&translator_);
  if (!installed_ && log) log->Write("translations", "qt=zh_CN state=missing dir=" + dir.toStdString());
}

QtTranslations::~QtTranslations() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace rovanta
