// Form building: every control carries its component name as objectName, so
// tests and the screenshot program find it.
#pragma once

#include <QRect>
#include <QString>

// Sets widget's objectName to name and returns widget.
template <class Widget>
Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Named, then placed at x, y with the given size (pixels at 96 dpi, relative
// to the parent's client area).
template <class Widget>
Widget* Placed(Widget* widget, const QString& name, int x, int y, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(QRect(x, y, width, height));
  return widget;
}
