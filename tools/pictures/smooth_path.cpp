/*
 * Chains cubic segments whose direction at a point follows the line between its neighbours, so
 * adjoining ones meet without a kink. The open curve repeats its end points as missing neighbours;
 * the closed one wraps round.
 */
#include "tools/pictures/smooth_path.h"

#include <cstddef>

void AppendSmooth(QPainterPath& path, const std::vector<QPointF>& points) {
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const QPointF p0 = points[i == 0 ? 0 : i - 1];
    const QPointF p1 = points[i];
    const QPointF p2 = points[i + 1];
    const QPointF p3 = points[i + 2 < n ? i + 2 : n - 1];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
}

QPainterPath SmoothClosed(const std::vector<QPointF>& points) {
  QPainterPath path;
  const size_t n = points.size();
  if (n < 3) return path;
  path.moveTo(points[0]);
  for (size_t i = 0; i < n; ++i) {
    // Adding n first avoids going below zero: i = 0 takes the last point.
    const QPointF p0 = points[(i + n - 1) % n];
    const QPointF p1 = points[i];
    const QPointF p2 = points[(i + 1) % n];
    const QPointF p3 = points[(i + 2) % n];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  path.closeSubpath();
  return path;
}
