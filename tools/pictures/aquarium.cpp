/*
 * Paints an underwater scene in two layers, so that a caller can draw its own subject between
 * them. The back layer goes from far to near: water, light rays, plants, then sand over the
 * plants' roots. The front layer adds bubbles and sometimes a plant at the right edge. Both take
 * their details from the one random source passed by reference, so adding, dropping or reordering
 * a draw changes what is painted after it. The helpers for water, rays and sand rely on
 * PaintAquariumBack for the clip, the antialiasing and the final restore.
 */
#include "tools/pictures/aquarium.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <vector>

#include "tools/pictures/seeded_random.h"
#include "tools/pictures/smooth_path.h"

namespace {

void PaintWater(QPainter& painter, const QRectF& area) {
  QLinearGradient water(area.topLeft(), area.bottomLeft());
  water.setColorAt(0.0, QColor(178, 230, 242));
  water.setColorAt(0.45, QColor(84, 170, 205));
  water.setColorAt(1.0, QColor(24, 92, 136));
  painter.fillRect(area, water);
}

// Each ray widens 2.2 times on its way down and drifts left by a quarter of the area's width. In
// an area 240 wide, a ray with x 120 and w 20 spans 120 to 140 at the top and 60 to 104 at the
// bottom. Rays near the left edge run out of the area, where the caller's clip cuts them.
void PaintLightRays(QPainter& painter, const QRectF& area, SeededRandom& random) {
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 5; ++i) {
    const double x = area.left() + area.width() * random.Uniform(0.05, 0.95);
    const double w = area.width() * random.Uniform(0.05, 0.12);
    const double slant = area.width() * 0.25;
    QPainterPath ray;
    ray.moveTo(x, area.top());
    ray.lineTo(x + w, area.top());
    ray.lineTo(x + w * 2.2 - slant, area.bottom());
    ray.lineTo(x - slant, area.bottom());
    ray.closeSubpath();
    QLinearGradient light(area.topLeft(), area.bottomLeft());
    light.setColorAt(0, QColor(255, 255, 255, 70));
    // Fully clear at 80% of the height, so the ray's cut-off lower end never shows.
    light.setColorAt(0.8, QColor(255, 255, 255, 0));
    painter.setBrush(light);
    painter.drawPath(ray);
  }
}

void PaintSand(QPainter& painter, const QRectF& area, SeededRandom& random) {
  const double top = area.bottom() - area.height() * 0.16;
  std::vector<QPointF> ridge;
  for (int i = 0; i <= 8; ++i) {
    ridge.emplace_back(area.left() + area.width() * i / 8.0, top + random.Uniform(-4, 4));
  }
  QPainterPath sand;
  // The outline dips one unit below the area, which puts its lower edge outside the caller's clip.
  sand.moveTo(area.left(), area.bottom() + 1);
  sand.lineTo(ridge.front());
  AppendSmooth(sand, ridge);
  sand.lineTo(area.right(), area.bottom() + 1);
  sand.closeSubpath();
  QLinearGradient fill(QPointF(0, top - 4), QPointF(0, area.bottom()));
  fill.setColorAt(0, QColor(232, 214, 160));
  fill.setColorAt(1, QColor(176, 148, 96));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(sand);
  // Grains and pebbles.
  painter.save();
  // Where the ridge dips below top, the clip removes grains that would float in the water.
  // Intersecting keeps the caller's clip to the area in force as well.
  painter.setClipPath(sand, Qt::IntersectClip);
  // The count follows the width, to keep the density even: 240 wide gives 192 grains, and 26
  // pebbles below.
  for (int i = 0; i < static_cast<int>(area.width() * 0.8); ++i) {
    const QPointF at(random.Uniform(area.left(), area.right()), random.Uniform(top, area.bottom()));
    painter.setBrush(QColor(120, 96, 60, random.Int(40, 110)));
    painter.drawEllipse(at, 0.7, 0.7);
  }
  static const QColor kPebbles[] = {QColor(150, 140, 130), QColor(196, 170, 140),
                                    QColor(110, 104, 100), QColor(214, 196, 176),
                                    QColor(160, 120, 90)};
  for (int i = 0; i < static_cast<int>(area.width() / 9); ++i) {
    const double rx = random.Uniform(2.5, 6.0);
    const QPointF at(random.Uniform(area.left(), area.right()),
                     random.Uniform(top + 6, area.bottom() + 2));
    // The bounds are indexes into kPebbles and must change with its length.
    const QColor base = kPebbles[random.Int(0, 4)];
    // The highlight sits up and to the left of the centre, which makes the pebble look round.
    QRadialGradient pebble(at - QPointF(rx * 0.4, rx * 0.4), rx * 1.4);
    pebble.setColorAt(0, base.lighter(135));
    pebble.setColorAt(1, base.darker(130));
    painter.setBrush(pebble);
    painter.drawEllipse(at, rx, rx * random.Uniform(0.55, 0.8));
  }
  painter.restore();
}

}  // namespace

// The lean is a share of the blade's height: at h 100 and lean 0.3 the tip stands 18 to the right
// of the root, and a negative lean goes left. Each blade varies the plant's sway by up to 0.35, so
// blades of one plant cross and spread.
void PaintGrassPlant(QPainter& painter, QPointF base, double height, double sway, int blades,
                     SeededRandom& random) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < blades; ++i) {
    const double h = height * random.Uniform(0.6, 1.0);
    const double lean = sway + random.Uniform(-0.35, 0.35);
    const double w = random.Uniform(2.2, 3.6);
    const QPointF root = base + QPointF(random.Uniform(-5, 5), 0);
    const QPointF mid = root + QPointF(lean * h * 0.25 + random.Uniform(-4, 4), -h * 0.5);
    const QPointF tip = root + QPointF(lean * h * 0.6, -h);
    QPainterPath blade;
    blade.moveTo(root - QPointF(w, 0));
    // Two curves meet at the tip, their control points w to either side of mid, so the blade
    // tapers from 2w at the root to a point.
    blade.quadTo(mid - QPointF(w, 0), tip);
    blade.quadTo(mid + QPointF(w, 0), root + QPointF(w, 0));
    blade.closeSubpath();
    const int g = random.Int(120, 175);
    QLinearGradient fill(root, tip);
    fill.setColorAt(0, QColor(30, g - 50, 40));
    fill.setColorAt(1, QColor(110, g + 60 > 255 ? 255 : g + 60, 80));
    painter.setPen(QPen(QColor(20, 70, 30, 140), 0.6));
    painter.setBrush(fill);
    painter.drawPath(blade);
  }
  painter.restore();
}

// Spreads the leaves as a fan from 70 degrees left of upright to 70 degrees right, each turned by
// up to 8 degrees more.
void PaintSwordPlant(QPainter& painter, QPointF base, double height, SeededRandom& random) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const int leaves = random.Int(6, 9);
  for (int i = 0; i < leaves; ++i) {
    // With 8 leaves the step is 140 / 7 = 20 degrees. The division needs at least two leaves,
    // which the range above guarantees.
    const double angle = (-70 + 140.0 * i / (leaves - 1) + random.Uniform(-8, 8)) * 3.14159265 / 180;
    // Leaves that lie flatter are shorter: at 70 degrees the last factor is about 0.77.
    const double len = height * random.Uniform(0.65, 1.0) * (1 - 0.25 * std::abs(std::sin(angle)));
    // The angle is measured from upright and y grows downwards, hence sine for x and minus cosine
    // for y.
    const QPointF tip = base + QPointF(std::sin(angle) * len, -std::cos(angle) * len);
    const QPointF dir = (tip - base) / len;
    const QPointF normal(-dir.y(), dir.x());
    const double w = len * 0.16;
    const QPointF stem = base + dir * len * 0.25;
    QPainterPath leaf;
    leaf.moveTo(base);
    // The path runs out along the stalk and closes back over it, so the stalk has no area and
    // shows just as the pen's line.
    leaf.lineTo(stem);
    leaf.cubicTo(stem + dir * len * 0.25 + normal * w, tip - dir * len * 0.2 + normal * w * 0.6, tip);
    leaf.cubicTo(tip - dir * len * 0.2 - normal * w * 0.6, stem + dir * len * 0.25 - normal * w, stem);
    leaf.closeSubpath();
    const int g = random.Int(130, 170);
    QLinearGradient fill(stem + normal * w, stem - normal * w);
    fill.setColorAt(0, QColor(60, g + 40, 60));
    fill.setColorAt(1, QColor(25, g - 40, 40));
    painter.setPen(QPen(QColor(20, 80, 30, 160), 0.7));
    painter.setBrush(fill);
    painter.drawPath(leaf);
    painter.setPen(QPen(QColor(200, 240, 160, 120), 0.6));
    painter.drawLine(stem, tip - dir * len * 0.08);
  }
  painter.restore();
}

void PaintBubbleColumn(QPainter& painter, QPointF base, double top, SeededRandom& random) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  double y = base.y();
  double x = base.x();
  // y falls by more than 3 each round, so the loop ends; a base at or above top paints nothing.
  while (y > top) {
    // Bubbles grow as they rise, by a factor from 1 at the base to just under 1.6 at the top.
    const double r = random.Uniform(1.2, 3.6) * (1 + (base.y() - y) / (base.y() - top + 1) * 0.6);
    // The drift adds up from bubble to bubble, so the column wanders instead of scattering about a
    // line.
    x += random.Uniform(-2.5, 2.5);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 0.8));
    painter.setBrush(QColor(255, 255, 255, 50));
    painter.drawEllipse(QPointF(x, y), r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(x - r * 0.35, y - r * 0.35), r * 0.3, r * 0.3);
    y -= r * 2 + random.Uniform(3, 12);
  }
  painter.restore();
}

void PaintAquariumBack(QPainter& painter, const QRectF& area, SeededRandom& random) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(area);
  PaintWater(painter, area);
  PaintLightRays(painter, area, random);
  // The roots must lie below the sand's ridge, or they would show. At height 200 they stand at y
  // 176, and the ridge points lie between 164 and 172.
  const double floor = area.bottom() - area.height() * 0.12;
  const int plants = random.Int(3, 5);
  for (int i = 0; i < plants; ++i) {
    // Each plant keeps to its own slot, so plants spread over the width: of 4 plants in 240, the
    // second lands between 66 and 114.
    const double x = area.left() + area.width() * (i + random.Uniform(0.1, 0.9)) / plants;
    if (random.Int(0, 2) == 0) {
      PaintSwordPlant(painter, QPointF(x, floor), area.height() * random.Uniform(0.35, 0.55), random);
    } else {
      PaintGrassPlant(painter, QPointF(x, floor), area.height() * random.Uniform(0.5, 0.85),
                      random.Uniform(-0.3, 0.3), random.Int(4, 8), random);
    }
  }
  PaintSand(painter, area, random);
  painter.restore();
}

void PaintAquariumFront(QPainter& painter, const QRectF& area, SeededRandom& random) {
  painter.save();
  painter.setClipRect(area);
  const double floor = area.bottom() - area.height() * 0.05;
  PaintBubbleColumn(painter, QPointF(area.left() + area.width() * random.Uniform(0.05, 0.3), floor),
                    area.top(), random);
  if (random.Int(0, 1) == 0) {
    // Rooted 2 below the area so that the clip hides the base; the negative sway leans the plant
    // into the picture.
    PaintGrassPlant(painter, QPointF(area.right() - area.width() * random.Uniform(0.03, 0.12), area.bottom() + 2),
                    area.height() * random.Uniform(0.25, 0.4), -0.2, 3, random);
  }
  painter.restore();
}
