// The check of a chart's layout that no two written texts cover each other
// (by more than a touch). Header-only.
#pragma once

#include <QPolygonF>
#include <QStringList>

#include <cmath>
#include <vector>

#include "ui/chart/bar_chart_layout.h"

namespace testing_support {

// The area a polygon encloses.
inline double Area(const QPolygonF& polygon) {
  double twice = 0;
  for (int i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % polygon.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2;
}

// The pairs of written texts of layout that cover each other (by more than
// a touch), as "first / second".
inline QStringList Overlaps(const BarChartLayout& layout) {
  const std::vector<const ChartText*> texts = layout.WrittenTexts();
  QStringList overlaps;
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (Area(texts[i]->Outline().intersected(texts[j]->Outline())) > 0.5) {
        overlaps << texts[i]->text + " / " + texts[j]->text;
      }
    }
  }
  return overlaps;
}

}  // namespace testing_support
