#pragma once
// A button with colour states, bound to its SuperButton model: caption, hover background and
// enabled flag come from the model; press, release and click go to the handlers.
#include <QPushButton>
#include <functional>

#include "shell/controls.h"

namespace rovanta {

class SuperButtonWidget : public QPushButton {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> leftPressed;
    std::function<void()> leftReleased;
    std::function<void()> clicked;
  };

  SuperButtonWidget(SuperButton& model, QColor restingBackground, QWidget* parent);
  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // The hover background as the style draws it now.
  QColor HoverBackground() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Refresh();

  SuperButton& model_;
  QColor resting_;
  Handlers handlers_;
  Subscription subscription_;  // last: detaches before the rest goes
};

}  // namespace rovanta
