#pragma once
// The widget edge: local (code page 936) texts become QString here and nowhere earlier.
#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

#include "text/charset.h"

namespace rovanta {

inline QString ToQString(std::string_view local) {
  const std::u16string wide = LocalToUtf16(local);
  return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

inline std::string FromQString(const QString& text) {
  return Utf16ToLocal(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// Addresses travel as local texts; the browser takes and gives them in their encoded form.
inline QUrl ToQUrl(std::string_view localUrl) { return QUrl(ToQString(localUrl)); }
inline std::string FromQUrl(const QUrl& url) { return FromQString(url.toString(QUrl::FullyEncoded)); }

}  // namespace rovanta
