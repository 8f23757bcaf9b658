/*
 * Draws a fish from a fixed design 40 units long, which the transform brings to the wanted place,
 * size and direction. The tail goes under the body, and the markings and the eye on top.
 */
#include "tools/pictures/small_fish.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void PaintSmallFish(QPainter& painter, QPointF centre, double length, bool facing_left,
                    const QColor& stripe) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(centre);
  const double s = length / 40.0;  // drawn in units of a 40-unit fish facing right
  // A negative x scale mirrors the fish. At length 20, s is 0.5 and the nose at 19 lands 9.5
  // pixels from the centre; pen widths shrink alike.
  painter.scale(facing_left ? -s : s, s);
  QPainterPath tail;
  tail.moveTo(-12, 0);
  tail.lineTo(-21, -6);
  tail.quadTo(-18, 0, -21, 6);
  tail.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 210, 220, 200));
  painter.drawPath(tail);
  QPainterPath body;
  body.moveTo(19, 0);
  body.cubicTo(16, -7, 0, -8, -14, -2);
  body.lineTo(-14, 2);
  body.cubicTo(0, 7, 16, 6, 19, 0);
  body.closeSubpath();
  QLinearGradient fill(QPointF(0, -7), QPointF(0, 7));
  fill.setColorAt(0, QColor(120, 130, 140));
  fill.setColorAt(0.45, QColor(225, 230, 235));
  fill.setColorAt(1, QColor(240, 240, 240));
  painter.setBrush(fill);
  painter.setPen(QPen(QColor(70, 80, 90), 0.5));
  painter.drawPath(body);
  painter.save();
  // The red patch reaches y = 4.8 where the body's end is only 2 deep, so it is clipped.
  painter.setClipPath(body);
  painter.setPen(Qt::NoPen);
  painter.setBrush(stripe);
  painter.drawRoundedRect(QRectF(-12, -2.6, 26, 3.2), 1.6, 1.6);
  painter.setBrush(QColor(220, 40, 50));
  painter.drawRect(QRectF(-14, 0.8, 12, 4));
  painter.restore();
  painter.setBrush(Qt::black);
  painter.drawEllipse(QPointF(13, -1.5), 1.8, 1.8);
  painter.restore();
}
