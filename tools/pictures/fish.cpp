/*
 * Draws a fish in its own units, snout towards positive x, and leaves it to the painter's
 * transform to place, tilt, mirror and size it. PaintFish sets that transform and paints from back
 * to front: far pelvic fin, tail and large fins, then the body over their roots, the head, and the
 * near pelvic fin. The tail, dorsal and anal fins each build an edge rippled by the pose's wave,
 * close it into a smooth outline and pass both to PaintFin. The helpers leave the pen and brush
 * changed, which PaintFish undoes at the end. Nothing here is random; variation comes in through
 * the pose.
 */
#include "tools/pictures/fish.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <vector>

#include "tools/pictures/smooth_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

// Gives a at t 0 and b at t 1; t must stay within 0 to 1. The alpha of both is dropped and the
// result is opaque, so WithAlpha has to be applied after mixing, not before.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - t) + b.redF() * t),
                          static_cast<float>(a.greenF() * (1 - t) + b.greenF() * t),
                          static_cast<float>(a.blueF() * (1 - t) + b.blueF() * t));
}

// A fin: its outline filled from its root outwards, a darker edge, and rays
// from the root to the edge points.
void PaintFin(QPainter& painter, const QPainterPath& outline, QPointF root,
              const std::vector<QPointF>& edge, double reach, const FishColours& colours) {
  // Past reach the gradient goes on in its last colour, so reach should be about the distance from
  // the root to the farthest edge point.
  QRadialGradient fill(root, reach);
  fill.setColorAt(0.0, WithAlpha(colours.fins, 245));
  fill.setColorAt(0.55, WithAlpha(Mix(colours.fins, colours.body, 0.3), 215));
  fill.setColorAt(0.9, WithAlpha(Mix(colours.fins, colours.sheen, 0.45), 190));
  fill.setColorAt(1.0, WithAlpha(colours.sheen, 170));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(outline);
  painter.save();
  // The rays aim at the edge points, but the smoothed outline may pass inside a straight ray; the
  // clip keeps the rays within the fin.
  painter.setClipPath(outline, Qt::IntersectClip);
  painter.setPen(QPen(WithAlpha(colours.shadow, 70), 0.9));
  for (const QPointF& end : edge) painter.drawLine(root, end);
  painter.restore();
  // The rim is stroked last, over the fill and the rays, and without a brush so that the fin isn't
  // filled a second time.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(WithAlpha(colours.shadow, 120), 0.9));
  painter.drawPath(outline);
}

// Points along an edge from a to b through the control points, rippled.
std::vector<QPointF> Rippled(const std::vector<QPointF>& points, const FishPose& pose,
                             double amount) {
  std::vector<QPointF> out;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // t runs from 0 at the first point to 1 at the last; a single point gets 0 instead of a
    // division by zero.
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
    // Nine radians along the edge make about 1.4 waves, and pose.wave slides them along. No point
    // moves by more than amount times the pose's ripple in y.
    const double r = std::sin(t * 9.0 + pose.wave) * amount * pose.ripple;
    out.push_back(points[i] + QPointF(r * 0.6, r));
  }
  return out;
}

void PaintTail(QPainter& painter, const FishPose& pose, const FishColours& colours) {
  const double length = pose.tail_length;
  const double spread = pose.tail_spread;
  std::vector<QPointF> edge;
  const int steps = 14;
  for (int i = 0; i <= steps; ++i) {
    // Fifteen points from about -79 to 79 degrees, upper edge first. With length 50, spread 44 and
    // no ripple, the middle point is (-94, 0) and the ends are near (-53, -43) and (-53, 43).
    const double phi = (-0.44 + 0.88 * i / steps) * kPi;
    const double bulge = 1 + 0.05 * std::sin(phi * 7 + pose.wave) * pose.ripple;
    edge.emplace_back(-38 - length * std::cos(phi) * bulge - 6,
                      spread * std::sin(phi) * (1 + 0.04 * std::cos(phi * 5 + pose.wave)));
  }
  QPainterPath outline;
  outline.moveTo(-36, -6);
  // The run must go root, upper edge, lower edge, root, in the order of edge, or the outline would
  // cross itself. The root points stay out of edge, so no rays are drawn to them.
  std::vector<QPointF> run{{-36, -6}, {-44, -spread * 0.55}};
  run.insert(run.end(), edge.begin(), edge.end());
  run.emplace_back(-44, spread * 0.55);
  run.emplace_back(-36, 6);
  AppendSmooth(outline, run);
  outline.closeSubpath();
  PaintFin(painter, outline, QPointF(-36, 0), edge, length + 12, colours);
}

void PaintDorsal(QPainter& painter, const FishPose& pose, const FishColours& colours) {
  const double h = pose.dorsal_height;
  // Up is negative y: with h 30 the highest point is at y -44 before the ripple.
  const std::vector<QPointF> edge = Rippled(
      {{-2, -15}, {-9, -14 - h * 0.55}, {-22, -14 - h * 0.95}, {-38, -14 - h}, {-52, -12 - h * 0.75},
       {-60, -14 - h * 0.35}},
      pose, 1.6);
  QPainterPath outline;
  outline.moveTo(edge.front());
  std::vector<QPointF> run = edge;
  // The fin's lower side runs from here to (-2, -15), just inside the body, which is painted later
  // and hides the seam.
  run.emplace_back(-40, -7);
  AppendSmooth(outline, run);
  outline.lineTo(-2, -15);
  outline.closeSubpath();
  PaintFin(painter, outline, QPointF(-18, -10), edge, h + 22, colours);
}

// Built like the dorsal fin but below the belly: with d 38 the lowest point is at y 49 before the
// ripple.
void PaintAnal(QPainter& painter, const FishPose& pose, const FishColours& colours) {
  const double d = pose.anal_depth;
  const std::vector<QPointF> edge = Rippled(
      {{22, 11}, {14, 11 + d * 0.45}, {0, 11 + d * 0.8}, {-18, 11 + d}, {-38, 9 + d * 0.95},
       {-55, 8 + d * 0.7}, {-62, 10 + d * 0.3}},
      pose, 2.0);
  QPainterPath outline;
  outline.moveTo(edge.front());
  std::vector<QPointF> run = edge;
  run.emplace_back(-40, 7);
  AppendSmooth(outline, run);
  outline.lineTo(22, 11);
  outline.closeSubpath();
  PaintFin(painter, outline, QPointF(-8, 9), edge, d + 30, colours);
}

// A long thin pelvic fin hanging below the throat.
void PaintPelvic(QPainter& painter, const FishPose& pose, const FishColours& colours, double lean) {
  // The length follows the anal fin so that the two stay in proportion: depth 38 gives 37.4 and a
  // tip at y 48.4.
  const double len = 26 + pose.anal_depth * 0.3;
  QPainterPath streamer;
  streamer.moveTo(30, 11);
  // The lean counts once, twice and three times towards the tip, so the fin bends instead of
  // tilting. A lean of -2.5 puts the tip at x 10.5, and -0.5 at 16.5, which keeps the two fins
  // apart.
  streamer.cubicTo(28 + lean, 11 + len * 0.4, 22 + lean * 2, 11 + len * 0.8, 18 + lean * 3,
                   11 + len);
  streamer.cubicTo(21 + lean * 2, 11 + len * 0.75, 30 + lean, 11 + len * 0.35, 35, 12);
  streamer.closeSubpath();
  QLinearGradient fill(QPointF(30, 11), QPointF(18 + lean * 3, 11 + len));
  fill.setColorAt(0, WithAlpha(colours.fins, 240));
  fill.setColorAt(1, WithAlpha(colours.sheen, 200));
  painter.setPen(QPen(WithAlpha(colours.shadow, 110), 0.7));
  painter.setBrush(fill);
  painter.drawPath(streamer);
}

// Runs from the snout along the back to the tail's base and returns along the belly. The flat end
// at x -40 overlaps the tail, which starts at x -36, so no gap opens between them.
QPainterPath BodyOutline() {
  QPainterPath body;
  body.moveTo(53, -1);
  body.cubicTo(53, -9, 44, -14.5, 30, -15);
  body.cubicTo(15, -16.5, 0, -16, -20, -13);
  body.cubicTo(-30, -11, -36, -9, -40, -7);
  body.lineTo(-40, 7);
  body.cubicTo(-36, 9, -30, 10.5, -20, 11.5);
  body.cubicTo(0, 14, 15, 15, 30, 13);
  body.cubicTo(44, 12.5, 53, 6, 53, -1);
  body.closeSubpath();
  return body;
}

void PaintBody(QPainter& painter, const FishColours& colours) {
  const QPainterPath body = BodyOutline();
  QLinearGradient fill(QPointF(0, -16), QPointF(0, 15));
  fill.setColorAt(0.0, colours.shadow);
  fill.setColorAt(0.35, colours.body);
  fill.setColorAt(0.7, Mix(colours.body, colours.sheen, 0.35));
  fill.setColorAt(1.0, Mix(colours.body, colours.shadow, 0.3));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(body);

  painter.save();
  painter.setClipPath(body, Qt::IntersectClip);
  // Scales: rows of small arcs, lighter at their rims.
  painter.setBrush(Qt::NoBrush);
  for (int row = -4; row <= 4; ++row) {
    for (int col = -7; col <= 4; ++col) {
      // Odd rows shift by half a column to interlock the scales. Testing for 0 also works for
      // negative rows, where the remainder of an odd row is -1.
      const double x = col * 5.5 + (row % 2 == 0 ? 0 : 2.75);
      const double y = row * 3.3;
      // Fainter towards the tail and the belly.
      const int alpha = static_cast<int>(70 - (col < 0 ? -col * 5 : 0) - (row > 1 ? row * 8 : 0));
      // The floor of 15 keeps the faintest scales visible: row 4, column -7 would otherwise get 70
      // - 35 - 32 = 3.
      painter.setPen(QPen(WithAlpha(colours.sheen, alpha > 15 ? alpha : 15), 0.7));
      // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock; 100 to 260
      // degrees is the side of the scale towards the tail.
      painter.drawArc(QRectF(x - 3, y - 3, 6, 6), 100 * 16, 160 * 16);
    }
  }
  // A gloss along the back.
  QLinearGradient gloss(QPointF(0, -12), QPointF(0, -2));
  gloss.setColorAt(0, QColor(255, 255, 255, 0));
  gloss.setColorAt(0.5, QColor(255, 255, 255, 70));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gloss);
  painter.drawEllipse(QRectF(-30, -12, 78, 10));
  painter.restore();

  // Stroked after the restore, since the body's clip would cut away the outer half of the line.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(WithAlpha(colours.shadow, 170), 0.9));
  painter.drawPath(body);
}

void PaintHead(QPainter& painter, const FishColours& colours) {
  // Gill cover.
  painter.setPen(QPen(WithAlpha(colours.shadow, 150), 1.0));
  painter.setBrush(Qt::NoBrush);
  QPainterPath gill;
  gill.moveTo(33, -12);
  gill.cubicTo(27, -5, 27, 5, 33, 11);
  painter.drawPath(gill);
  // Pectoral fin, small and clear.
  QPainterPath pectoral;
  pectoral.moveTo(27, 1);
  pectoral.cubicTo(20, 3, 14, 8, 13, 13);
  pectoral.cubicTo(18, 12, 24, 8, 28, 5);
  pectoral.closeSubpath();
  painter.setPen(QPen(WithAlpha(colours.shadow, 90), 0.6));
  painter.setBrush(WithAlpha(colours.sheen, 140));
  painter.drawPath(pectoral);
  // Eye.
  painter.setPen(QPen(QColor(40, 30, 20), 0.6));
  painter.setBrush(QColor(236, 214, 140));
  painter.drawEllipse(QPointF(41, -3.5), 4.6, 4.6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(12, 12, 16));
  // The pupil and the glint sit slightly towards the snout, and mirroring the fish carries them
  // along.
  painter.drawEllipse(QPointF(41.6, -3.5), 3.0, 3.0);
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawEllipse(QPointF(42.6, -4.6), 1.1, 1.1);
  // Mouth.
  painter.setPen(QPen(WithAlpha(colours.shadow, 200), 1.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(53, 0.5), QPointF(48.5, 2.2));
}

}  // namespace

void PaintFish(QPainter& painter, const FishPose& pose, const FishColours& colours) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(pose.centre);
  // Points are scaled and mirrored first, then turned, then moved. A mirrored head lies on the
  // other side of the centre, so the angle changes sign to keep positive meaning head down: at 10
  // degrees the snout drops about 9 units either way.
  painter.rotate(pose.facing_left ? -pose.angle : pose.angle);
  painter.scale(pose.facing_left ? -pose.scale : pose.scale, pose.scale);
  PaintPelvic(painter, pose, colours, -2.5);
  PaintTail(painter, pose, colours);
  PaintAnal(painter, pose, colours);
  PaintDorsal(painter, pose, colours);
  PaintBody(painter, colours);
  PaintHead(painter, colours);
  PaintPelvic(painter, pose, colours, -0.5);
  painter.restore();
}
