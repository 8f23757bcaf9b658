// Dressing a chart as the journal's bar charts look: one series of red bars
// with their values written above them in a dark colour, a category axis of
// the bars' labels, a value axis with room above the tallest bar, a title, no
// legend, a clear plot area.
#pragma once

#include <QString>

#include "ui/chart/bar_chart_data.h"

class QChart;

// Replaces chart's series and axes by bars, titled title.
void DressBarChart(QChart& chart, const QString& title, const BarChartData& bars);

// The category labels of bars, made distinct (a repeated label gets trailing
// blanks, which do not show): the category axis keeps distinct labels only.
QStringList DistinctLabels(const QStringList& labels);
