#pragma once
// Qt's own texts (file dialogs, the edit boxes' context menus, standard buttons) in Simplified
// Chinese, whatever the locale: every text of the tool is Chinese, and a dialog half in English
// reads as broken.
#include <QTranslator>

namespace rovanta {

class DiagnosticLog;

// Loads Qt's Simplified Chinese catalogue from QLibraryInfo::TranslationsPath and installs it
// on the application for as long as this object lives. A missing catalogue leaves Qt's texts in
// English and says so in `log` (which may be null).
class QtTranslations {
 public:
  explicit QtTranslations(DiagnosticLog* log);
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;
  ~QtTranslations();

  [[nodiscard]] bool Installed() const { return installed_; }

 private:
  QTranslator translator_;
  bool installed_ = false;
};

}  // namespace rovanta
