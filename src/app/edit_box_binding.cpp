#include "app/edit_box_binding.h"

#include <QTextCursor>
#include <algorithm>
#include <memory>

#include "app/qt_text.h"

namespace rovanta {

QString ShownText(std::string_view local) {
  QString text = ToQString(local);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

namespace {

QString Shown(std::string_view local) { return ShownText(local); }
QString Shown(const EditBox& box) { return Shown(box.Text()); }

// Hands a user's edit to the box: the widget went from `was` (what the box held) to `now`, with
// the caret just after what was typed or pasted. The text the edit kept on either side is
// whatever both agree on around the caret. Returns where the caret goes in the text now shown.
int EditInto(EditBox& box, const QString& was, const QString& now, int caret) {
  caret = std::clamp<int>(caret, 0, static_cast<int>(now.size()));
  const qsizetype maxTail = std::min<qsizetype>(now.size() - caret, was.size());
  qsizetype tail = 0;
  while (tail < maxTail && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  const qsizetype maxHead = std::min(was.size(), now.size()) - tail;
  qsizetype head = 0;
  while (head < maxHead && was[head] == now[head]) ++head;
  const size_t caretBytes = box.Replace(FromQString(was.left(head)), FromQString(now.mid(head, now.size() - tail - head)),
                                        FromQString(was.right(tail)));
  return static_cast<int>(Shown(std::string_view(box.Text()).substr(0, caretBytes)).size());
}

}  // namespace

Subscription BindEditBox(QObject* context, QLineEdit* widget, EditBox& box) {
  widget->setText(Shown(box));
  Subscription s = box.Subscribe([widget, &box] {
    if (widget->text() != Shown(box)) widget->setText(Shown(box));
  });
  // What the user types goes through the box's entry rule and limits; the widget then shows
  // what the box took.
  QObject::connect(widget, &QLineEdit::textEdited, context, [widget, &box](const QString& now) {
    const int caret = EditInto(box, Shown(box), now, widget->cursorPosition());
    const QString held = Shown(box);
    if (widget->text() != held) widget->setText(held);
    widget->setCursorPosition(caret);
  });
  return s;
}

Subscription BindEditBox(QObject* context, QPlainTextEdit* widget, EditBox& box) {
  widget->setPlainText(Shown(box));
  auto guard = std::make_shared<bool>(false);
  Subscription s = box.Subscribe([widget, &box, guard] {
    if (*guard) return;
    if (widget->toPlainText() != Shown(box)) {
      *guard = true;
      widget->setPlainText(Shown(box));
      *guard = false;
    }
  });
  QObject::connect(widget, &QPlainTextEdit::textChanged, context, [widget, &box, guard] {
    if (*guard) return;
    *guard = true;
    const QString now = widget->toPlainText();
    const int caret = EditInto(box, Shown(box), now, widget->textCursor().position());
    const QString held = Shown(box);
    if (now != held) {
      widget->setPlainText(held);
      QTextCursor c = widget->textCursor();
      c.setPosition(caret);
      widget->setTextCursor(c);
    }
    *guard = false;
  });
  return s;
}

}  // namespace rovanta
