/*
 * Turns the text into an outline so that one shape serves for the shadow, the gradient fill and
 * the edge, painted in that order.
 */
#include "tools/pictures/lettering.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void PaintLettering(QPainter& painter, const QString& text, double centre_x, double baseline,
                    const LetteringStyle& style) {
  QPainterPath outline;
  outline.addText(0, 0, style.font, text);
  const QRectF box = outline.boundingRect();
  // Centres the visible ink, not the advance width: bounds from 2 to 102 with centre_x 100 shift
  // by 48. The outline was laid on baseline 0, so y needs no correction.
  outline.translate(centre_x - box.center().x(), baseline);
  const QRectF placed = outline.boundingRect();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (style.shadow.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.shadow);
    painter.drawPath(outline.translated(2, 2.5));
  }
  QLinearGradient fill(placed.topLeft(), placed.bottomLeft());
  fill.setColorAt(0, style.top);
  fill.setColorAt(0.5, style.top.lighter(115));
  fill.setColorAt(1, style.bottom);
  painter.setPen(QPen(style.edge, style.edge_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fill);
  painter.drawPath(outline);
  painter.restore();
}
