#pragma once
// An EditBox model shown in a Qt edit widget: what the user types goes through the box's entry
// rule and limits, and the widget shows what the box took; a text the program sets is shown.
// The returned Subscription keeps the model's side bound; the widget's side goes with `context`.
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <string_view>

#include "config/config_window.h"

namespace rovanta {

// An edit box holds line breaks as CR LF; the widget shows them as line breaks.
[[nodiscard]] QString ShownText(std::string_view local);

[[nodiscard]] Subscription BindEditBox(QObject* context, QLineEdit* widget, EditBox& box);
[[nodiscard]] Subscription BindEditBox(QObject* context, QPlainTextEdit* widget, EditBox& box);

}  // namespace rovanta
