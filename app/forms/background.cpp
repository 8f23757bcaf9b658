/*
 * Colours a widget through its palette; auto-fill is needed for a plain child to paint it.
 */
#include "app/forms/background.h"

#include <QPalette>
#include <QWidget>

QColor Silver() { return QColor(0xC0, 0xC0, 0xC0); }

void PaintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}
