/*
 * Draws one-pixel edges in the palette's dark and light colours. The style decides which of the
 * two comes first and which second; the shape decides where the lines run. The setters store a
 * value and schedule a repaint, so several changes in a row can share one paintEvent.
 */
#include "ui/widgets/bevel.h"

#include <QPainter>

Bevel::Bevel(QWidget* parent, Shape shape, Style style)
    : QWidget(parent), shape_(shape), style_(style) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::SetShape(Shape shape) {
  shape_ = shape;
  update();
}

void Bevel::SetStyle(Style style) {
  style_ = style;
  update();
}

void Bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  const QColor first = style_ == Style::Lowered ? shadow : light;   // top and left
  const QColor second = style_ == Style::Lowered ? light : shadow;  // bottom and right
  const int right = width() - 1;
  const int bottom = height() - 1;
  auto line = [&painter](const QColor& color, int x1, int y1, int x2, int y2) {
    painter.setPen(color);
    painter.drawLine(x1, y1, x2, y2);
  };
  switch (shape_) {
    case Shape::Box:
      line(first, 0, 0, right, 0);
      line(first, 0, 0, 0, bottom);
      // Drawn after the first colour, so the top right and bottom left corners end in the second.
      line(second, right, 0, right, bottom);
      line(second, 0, bottom, right, bottom);
      break;
    case Shape::Frame:  // two nested boxes of opposite colours: an etched edge
      painter.setPen(first);
      // drawRect covers one pixel more than the size given: at width 100 this box spans columns 0
      // to 98 and the next one 1 to 99.
      painter.drawRect(0, 0, right - 1, bottom - 1);
      painter.setPen(second);
      painter.drawRect(1, 1, right - 1, bottom - 1);
      break;
    case Shape::TopLine:
      line(first, 0, 0, right, 0);
      line(second, 0, 1, right, 1);
      break;
    case Shape::BottomLine:
      line(first, 0, bottom - 1, right, bottom - 1);
      line(second, 0, bottom, right, bottom);
      break;
    case Shape::LeftLine:
      line(first, 0, 0, 0, bottom);
      line(second, 1, 0, 1, bottom);
      break;
    case Shape::RightLine:
      line(first, right - 1, 0, right - 1, bottom);
      line(second, right, 0, right, bottom);
      break;
  }
}
