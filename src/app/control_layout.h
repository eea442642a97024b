#pragma once
// A window's controls named and placed from one table, so that its layout reads in one place.
#include <QRect>
#include <QWidget>
#include <initializer_list>

namespace rovanta {

struct PlacedControl {
  QWidget* widget;
  const char* name;  // UTF-8; the object name tests and screen readers find it by
  QRect place;       // in its parent widget
};

inline void NameAndPlace(std::initializer_list<PlacedControl> controls) {
  for (const PlacedControl& c : controls) {
    c.widget->setObjectName(QString::fromUtf8(c.name));
    c.widget->setGeometry(c.place);
  }
}

}  // namespace rovanta
