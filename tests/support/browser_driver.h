#pragma once
// What a test does in a page the way a user would: read it, type into it, press its buttons,
// all through the page's own JavaScript.
#include <QVariant>
#include <QWebEnginePage>
#include <memory>
#include <optional>
#include <string>

#include "support/qt_wait.h"

namespace rovanta::test {

// The value of `script` run in the page (main world); invalid on time-out.
inline QVariant RunJs(QWebEnginePage* page, const QString& script, int timeoutMs = 10000) {
  auto out = std::make_shared<std::optional<QVariant>>();
  page->runJavaScript(script, [out](const QVariant& v) { *out = v; });
  WaitFor([&] { return out->has_value(); }, timeoutMs);
  return out->value_or(QVariant());
}

// A JavaScript string literal of a UTF-8 text.
inline QString JsString(const std::string& utf8) {
  QString out = QStringLiteral("\"");
  for (QChar c : QString::fromStdString(utf8)) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == u'"' || c == u'\\') {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out + QLatin1Char('"');
}

// Whether the element `id` is shown (its computed display is not "none").
inline bool ElementShown(QWebEnginePage* page, const QString& id) {
  return RunJs(page, QStringLiteral("(function(){var e=document.getElementById('%1');"
                                    "return !!e && getComputedStyle(e).display!=='none';})()")
                         .arg(id))
      .toBool();
}

// Types the user name and password into the login form and sends it, as the seller does.
inline void TypeLoginAndSubmit(QWebEnginePage* page, const std::string& userUtf8, const std::string& passwordUtf8) {
  RunJs(page, QStringLiteral("(function(){document.getElementById('TPL_username_1').value=%1;"
                             "document.getElementById('TPL_password_1').value=%2;"
                             "document.getElementById('J_SubmitStatic').click();return true;})()")
                  .arg(JsString(userUtf8), JsString(passwordUtf8)));
}

// Reads the code the security-check page shows, types it in and sends it.
inline QString TypeShownSecurityCode(QWebEnginePage* page) {
  const QString code = RunJs(page, QStringLiteral("(function(){var e=document.getElementById('J_CheckCode');"
                                                  "return e?e.textContent:'';})()"))
                           .toString();
  RunJs(page, QStringLiteral("(function(){document.getElementById('J_CheckCodeInput').value=%1;"
                             "document.getElementById('J_CheckSubmit').click();return true;})()")
                  .arg(JsString(code.toStdString())));
  return code;
}

}  // namespace rovanta::test
