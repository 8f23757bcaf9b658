/*
 * Draws the pieces from which small pictures are put together, each built from plain QPainter
 * fills and strokes laid from back to front. The tile covers its whole area opaquely, so it has to
 * come before any object that stands on it. Objects are placed in the caller's coordinates and
 * overlap in the order of the calls. Each function restores the painter it was given, so its pens,
 * brushes, transforms and clips do not reach the caller's next step.
 */
#include "tools/pictures/icon_parts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "tools/pictures/smooth_path.h"

void PaintIconTile(QPainter& painter, const QRectF& area, QPointF shadow_centre,
                   double shadow_width) {
  // The light sits above the middle and the radius follows the width. For a 128 x 112 area that is
  // a centre of (64, 39.2) and a radius of 96, so the bottom corners, about 97 away, just reach
  // the darkest colour.
  QRadialGradient tile(area.center() - QPointF(0, area.height() * 0.15), area.width() * 0.75);
  tile.setColorAt(0, QColor(255, 255, 255));
  tile.setColorAt(0.7, QColor(232, 240, 248));
  tile.setColorAt(1, QColor(200, 214, 230));
  painter.fillRect(area, tile);
  QRadialGradient shadow(shadow_centre, shadow_width / 2);
  shadow.setColorAt(0, QColor(40, 50, 70, 110));
  shadow.setColorAt(1, QColor(40, 50, 70, 0));
  painter.save();
  // Scaling alone would also move the shadow towards the origin, so the centre is shifted to the
  // origin and back around it. The gradient is squashed along with the circle: a width of 90 gives
  // a soft ellipse 90 wide and 19.8 high.
  painter.translate(shadow_centre);
  painter.scale(1, 0.22);
  painter.translate(-shadow_centre);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(shadow_centre, shadow_width / 2, shadow_width / 2);
  painter.restore();
}

void PaintGlobe(QPainter& painter, QPointF centre, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The highlight lies about 0.53 radii up and left of the centre, which puts the far rim some
  // 1.53 radii away. A gradient radius of 1.5 therefore reaches its darkest blue right at the
  // lower right edge.
  QRadialGradient ocean(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.5);
  ocean.setColorAt(0, QColor(140, 210, 255));
  ocean.setColorAt(0.5, QColor(40, 120, 210));
  ocean.setColorAt(1, QColor(10, 40, 110));
  QPainterPath sphere;
  sphere.addEllipse(centre, radius, radius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ocean);
  painter.drawPath(sphere);
  // Keeps the land inside the sphere. The corner at (0.75, 0.8) of the small southern piece is
  // about 1.10 radii out and would otherwise stick out over the tile.
  painter.setClipPath(sphere, Qt::IntersectClip);
  // Continents, in units of the radius around the centre.
  const auto at = [&](double x, double y) { return centre + QPointF(x * radius, y * radius); };
  painter.setBrush(QColor(90, 170, 80));
  painter.setPen(QPen(QColor(40, 100, 40), radius * 0.02));
  painter.drawPath(SmoothClosed({at(-0.75, -0.55), at(-0.35, -0.75), at(-0.05, -0.55), at(-0.2, -0.25),
                                 at(-0.35, 0.05), at(-0.2, 0.35), at(-0.3, 0.75), at(-0.5, 0.45),
                                 at(-0.7, 0.05), at(-0.9, -0.2)}));
  painter.drawPath(SmoothClosed({at(0.15, -0.7), at(0.55, -0.65), at(0.85, -0.3), at(0.6, -0.1),
                                 at(0.7, 0.3), at(0.45, 0.65), at(0.25, 0.3), at(0.1, -0.15)}));
  painter.drawPath(SmoothClosed({at(0.55, 0.6), at(0.8, 0.55), at(0.75, 0.8), at(0.55, 0.8)}));
  // Meridians and parallels.
  painter.setBrush(Qt::NoBrush);
  // The lower bound keeps the grid visible on small globes: a radius of 42 gives a line of 1.05,
  // while below a radius of 24 the width stays at 0.6.
  painter.setPen(QPen(QColor(255, 255, 255, 110), std::max(0.6, radius * 0.025)));
  for (double k : {0.35, 0.7}) {
    // Keeping the full height while narrowing the width makes both ellipses meet at the poles, as
    // meridians do.
    painter.drawEllipse(centre, radius * k, radius);
  }
  painter.drawLine(at(0, -1), at(0, 1));
  for (double y : {-0.5, 0.0, 0.5}) {
    // Half the chord of the unit circle at height y, so each parallel ends on the rim: y = 0.5
    // gives 0.866, y = 0 the full radius. It needs y within -1 to 1.
    const double half = std::sqrt(1 - y * y);
    painter.drawLine(at(-half, y), at(half, y));
  }
  // Light from the upper left.
  QRadialGradient gloss(at(-0.4, -0.45), radius * 0.7);
  gloss.setColorAt(0, QColor(255, 255, 255, 130));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gloss);
  painter.drawPath(sphere);
  // The rim's pen straddles the circle, and with the clip still on its outer half would be cut
  // away.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(10, 40, 100), std::max(0.8, radius * 0.04)));
  painter.drawPath(sphere);
  painter.restore();
}

void PaintBox(QPainter& painter, QPointF front_bottom_left, double width, double height,
              double depth, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF a = front_bottom_left;
  const QPointF b = a + QPointF(width, 0);
  const QPointF c = b + QPointF(0, -height);
  const QPointF d = a + QPointF(0, -height);
  // The vector (0.8, -0.6) has length 1, so the receding edges are exactly depth long: a depth of
  // 16 shifts the back corners by 12.8 right and 9.6 up. Up is negative because y grows downwards.
  const QPointF back(depth * 0.8, -depth * 0.6);
  const QPen edge(colour.darker(220), 1.0);
  painter.setPen(edge);
  QLinearGradient front(d, a);
  front.setColorAt(0, colour.lighter(115));
  front.setColorAt(1, colour);
  painter.setBrush(front);
  painter.drawPolygon(QPolygonF({a, b, c, d}));
  // The top is lightened and the side darkened from the same colour, so the three faces look lit
  // from above whatever colour is passed.
  painter.setBrush(colour.lighter(150));
  painter.drawPolygon(QPolygonF({d, c, c + back, d + back}));
  painter.setBrush(colour.darker(140));
  painter.drawPolygon(QPolygonF({b, b + back, c + back, c}));
  // A label band across the front.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 200));
  painter.drawRect(QRectF(d + QPointF(width * 0.12, height * 0.3), QSizeF(width * 0.76, height * 0.28)));
  painter.setBrush(colour.darker(160));
  painter.drawRect(QRectF(d + QPointF(width * 0.2, height * 0.38), QSizeF(width * 0.45, height * 0.05)));
  painter.drawRect(QRectF(d + QPointF(width * 0.2, height * 0.47), QSizeF(width * 0.3, height * 0.04)));
  painter.restore();
}

void PaintClosedBook(QPainter& painter, const QRectF& cover, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Pages showing at the right and bottom edges.
  const QRectF pages = cover.translated(5, 4);
  painter.setPen(QPen(QColor(150, 140, 120), 1));
  painter.setBrush(QColor(250, 246, 232));
  painter.drawRoundedRect(pages, 3, 3);
  painter.setPen(QPen(QColor(200, 190, 170), 0.7));
  for (int i = 1; i < 4; ++i) {
    // The lines fall 1.3, 2.6 and 3.9 pixels in from the right edge, all within the 5 pixels the
    // cover leaves open. A fourth, at 5.2, would disappear under it.
    painter.drawLine(QPointF(pages.right() - i * 1.3, pages.top() + 4),
                     QPointF(pages.right() - i * 1.3, pages.bottom() - 3));
  }
  QLinearGradient fill(cover.topLeft(), cover.topRight());
  fill.setColorAt(0, colour.darker(150));
  // The quick change from dark to light over the first 12% rounds off the spine; the line at 10%
  // drawn further down marks the hinge beside it.
  fill.setColorAt(0.12, colour.lighter(110));
  fill.setColorAt(1, colour);
  painter.setPen(QPen(colour.darker(200), 1.2));
  painter.setBrush(fill);
  painter.drawRoundedRect(cover, 3, 3);
  painter.setPen(QPen(colour.darker(180), 1.0));
  painter.drawLine(QPointF(cover.left() + cover.width() * 0.1, cover.top() + 1),
                   QPointF(cover.left() + cover.width() * 0.1, cover.bottom() - 1));
  painter.restore();
}

void PaintChainLink(QPainter& painter, QPointF centre, double length, double thickness,
                    double angle) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Moving the origin to the link's centre first makes the rotation turn the ring in place. With y
  // pointing down, a positive angle turns it clockwise.
  painter.translate(centre);
  painter.rotate(angle);
  const QRectF ring(-length / 2, -thickness / 2, length, thickness);
  const double bar = thickness * 0.32;
  // Two pixels wider than the metal stroke that follows, so one dark pixel remains on each side as
  // an edge. The strokes are centred on the ring, so the link reaches beyond length and thickness:
  // 38 x 18 has a bar of 5.76 and extends 3.88 further at each end.
  QPen dark(QColor(60, 64, 72), bar + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(dark);
  painter.drawRoundedRect(ring, thickness / 2, thickness / 2);
  QLinearGradient metal(QPointF(0, -thickness / 2), QPointF(0, thickness / 2));
  metal.setColorAt(0, QColor(245, 245, 250));
  metal.setColorAt(0.5, QColor(160, 168, 180));
  metal.setColorAt(1, QColor(225, 228, 235));
  painter.setPen(QPen(QBrush(metal), bar, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawRoundedRect(ring, thickness / 2, thickness / 2);
  painter.restore();
}
