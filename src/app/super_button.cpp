/*
 * Keeps a flat push button looking as its model says and passes its press, release and click to
 * the handlers. Refresh copies caption, enabled flag and hover colour from the model; the resting
 * colour is fixed at construction.
 */
#include "app/super_button.h"

#include "app/pictures.h"
#include "app/qt_text.h"

namespace rovanta {

SuperButtonWidget::SuperButtonWidget(SuperButton& model, QColor restingBackground, QWidget* parent)
    : QPushButton(parent), model_(model), resting_(restingBackground) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // QPushButton reports these for the left button only, as the handlers expect.
  connect(this, &QPushButton::pressed, this, [this] {
    // Handlers are looked up at each signal, so they can be set after construction; an empty one
    // is skipped.
    if (handlers_.leftPressed) handlers_.leftPressed();
  });
  connect(this, &QPushButton::released, this, [this] {
    if (handlers_.leftReleased) handlers_.leftReleased();
  });
  connect(this, &QPushButton::clicked, this, [this] {
    if (handlers_.clicked) handlers_.clicked();
  });
  model_.Subscribe([this] { Refresh(); });
  Refresh();
}

QColor SuperButtonWidget::HoverBackground() const { return FromColorRef(model_.HoverBackground()); }

void SuperButtonWidget::Refresh() {
  const QString caption = ToQString(model_.Caption());
  if (text() != caption) setText(caption);
  setEnabled(model_.IsEnabled());
  // The whole sheet is rebuilt because the hover colour may have changed; name() gives #rrggbb, so
  // any alpha is lost.
  setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;font-size:15px;}"
                               "QPushButton:hover{background:%2;}"
                               "QPushButton:disabled{color:#b0b0d8;}")
                    .arg(resting_.name(), HoverBackground().name()));
}

}  // namespace rovanta
