#include "app/super_button_widget.h"

#include <QMouseEvent>

#include "app/pictures.h"
#include "app/qt_text.h"

namespace rovanta {

SuperButtonWidget::SuperButtonWidget(SuperButton& model, QColor restingBackground, QWidget* parent)
    : QPushButton(parent), model_(model), resting_(restingBackground) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [this] {
    if (handlers_.clicked) handlers_.clicked();
  });
  subscription_ = model_.Subscribe([this] { Refresh(); });
  Refresh();
}

// Press and release go to the handlers as the mouse reports them: the release wherever the
// button is let go (the button holds the mouse meanwhile), and before the click it may cause.
void SuperButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && isEnabled() && handlers_.leftPressed) handlers_.leftPressed();
  QPushButton::mousePressEvent(event);
}

void SuperButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && isEnabled() && handlers_.leftReleased) handlers_.leftReleased();
  QPushButton::mouseReleaseEvent(event);
}

QColor SuperButtonWidget::HoverBackground() const { return FromColorRef(model_.HoverBackground()); }

void SuperButtonWidget::Refresh() {
  const QString caption = ToQString(model_.Caption());
  if (text() != caption) setText(caption);
  setEnabled(model_.IsEnabled());
  setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;font-size:15px;}"
                               "QPushButton:hover{background:%2;}"
                               "QPushButton:disabled{color:#b0b0d8;}")
                    .arg(resting_.name(), HoverBackground().name()));
}

}  // namespace rovanta
