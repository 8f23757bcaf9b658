// The drawing of a bar chart, worked out for one rectangle before anything
// is painted: the title on top; a value axis on the left with round ticks,
// each labelled once; one red bar per category; the value of each bar
// written above it; the category labels below. No text covers another, and
// every text stays inside the rectangle:
//   1. The values are written in the largest size from the axis size down to
//      7 pixels that fits the width of a bar, and the axis reaches high
//      enough above the tallest bar to hold its value. When even 7 pixels
//      do not fit, no value is written: hovering a bar shows it.
//   2. The category labels stand level below their bars, in one line or
//      broken between words into two, while that leaves out no more letters
//      than slanting them does; otherwise they are slanted. A label that
//      does not fit the room it has is shortened with "…" (the whole name
//      shows on hover), and left out when not even one letter would remain.
//   3. No label could stand for another bar's name too, so no two bars of
//      different names carry the same label: where the usual shortening
//      would ("Tank Maint…" for "Tank Maintenance" and "Tank Maintenance
//      Weekly"), the label keeps the name's start and its end around "…",
//      and is left out where no such label fits.
// Small charts (less than 300 pixels high) write their axis and labels in 9
// pixels, larger ones in 11.
#pragma once

#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

#include "ui/chart/bar_chart_data.h"

class QPainter;

// One text of the chart: drawn in box, a rectangle given relative to anchor,
// turned by angle degrees (clockwise) about the anchor.
struct ChartText {
  QString text;   // as written; empty when nothing is written
  QString whole;  // the whole text, shown on hover when it is not written whole
  QFont font;
  QPointF anchor;
  QRectF box;
  double angle = 0;
  int alignment = 0;  // Qt::Alignment flags inside the box

  bool Written() const { return !text.isEmpty(); }
  // Whether letters of the whole text are left out (a level label may
  // break between words into two lines).
  bool Shortened() const { return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) != whole; }
  // The part of the chart the text covers.
  QPolygonF Outline() const;
};

struct BarChartLayout {
  QRectF area;  // the rectangle laid out
  ChartText title;
  QRectF plot;  // bars stand on its bottom edge; the axis runs up its left edge
  double top = 1;   // the value at the plot's top edge
  double step = 1;  // between two ticks
  std::vector<double> ticks;     // tick values, 0 .. top
  std::vector<ChartText> tick_labels;
  std::vector<QRectF> bars;
  std::vector<ChartText> values;      // one per bar, above it
  std::vector<ChartText> categories;  // one per bar, below it
  bool slanted = false;               // the category labels are slanted

  // Every written text: the title, the tick labels, the values and the
  // category labels.
  std::vector<const ChartText*> WrittenTexts() const;
  // What hovering at shows: the whole name of a shortened category label;
  // over a bar whose value or name is not written whole, "name: value".
  // Empty elsewhere.
  QString ToolTipAt(QPointF at) const;
};

// Lays out title and bars in area.
BarChartLayout LayOutBarChart(const QRectF& area, const QString& title, const BarChartData& bars);

// Paints layout: a white ground, grid lines at the ticks, the axes, the bars
// and every written text.
void PaintBarChart(QPainter& painter, const BarChartLayout& layout);
// Draws one text as layout describes it.
void PaintChartText(QPainter& painter, const ChartText& text);

// A bar's value as the chart writes it ("250", "2.5").
QString ValueText(double value);
