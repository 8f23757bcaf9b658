// Smooth curves through given points (Catmull-Rom turned into cubic Bezier
// segments), the building block of fins, leaves and lettering flourishes.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <vector>

// Continues path from its current point through points (the first of which
// should be that current point), with smooth joins.
void AppendSmooth(QPainterPath& path, const std::vector<QPointF>& points);

// A closed, filled shape whose outline runs smoothly through points.
QPainterPath SmoothClosed(const std::vector<QPointF>& points);
