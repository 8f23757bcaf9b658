/*
 * Replaces a Qt chart's content in a fixed order: the old series and axes go, the bar series is
 * added, then each new axis is added and attached to it, since both must be in the chart by then.
 * Bars and category labels are matched by position, so no label may drop out on the way to the
 * category axis.
 */
#include "ui/chart/bar_chart_builder.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include "ui/widgets/form_font.h"

namespace {

const QColor kBarColour(Qt::red);
const QColor kLabelColour(Qt::black);

}  // namespace

// Adds blanks until a label is new: "A", "A", "A " become "A", "A " and "A" with two blanks. Order
// and count stay as given.
QStringList DistinctLabels(const QStringList& labels) {
  QStringList distinct;
  for (QString label : labels) {
    // The category axis skips null strings, which would shift later labels to the wrong bars; an
    // empty string is kept.
    if (label.isNull()) label = QString(QLatin1String(""));
    while (distinct.contains(label)) label += QLatin1Char(' ');
    distinct << label;
  }
  return distinct;
}

void DressBarChart(QChart& chart, const QString& title, const BarChartData& bars) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    // removeAxis gives the axis back to the caller, so it is deleted here; removeAllSeries deletes
    // the series itself.
    delete axis;
  }
  chart.setTitle(title);
  chart.setTitleFont(FormFont(QStringLiteral("Arial"), 13, fsBold));
  chart.legend()->hide();
  chart.setPlotAreaBackgroundVisible(false);
  chart.setBackgroundRoundness(0);
  chart.setAnimationOptions(QChart::NoAnimation);

  auto* set = new QBarSet(title);
  set->setColor(kBarColour);
  set->setBorderColor(kBarColour.darker(140));
  set->setLabelColor(kLabelColour);
  set->setLabelFont(FormFont(QStringLiteral("Arial"), 11));
  for (double value : bars.values) set->append(value);
  auto* series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  series->setLabelsFormat(QStringLiteral("@value"));
  chart.addSeries(series);  // the chart owns the series, the series its set

  auto* categories = new QBarCategoryAxis;
  categories->append(DistinctLabels(bars.labels));
  categories->setLabelsFont(FormFont(QStringLiteral("Arial"), 11));
  chart.addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);

  const ValueScale scale = ScaleFor(bars.values);
  auto* values = new QValueAxis;
  values->setRange(0, scale.top);
  // Ticks count from the anchor in steps of the interval: a step of 5 and a top of 20 give 0, 5,
  // 10, 15 and 20.
  values->setTickType(QValueAxis::TicksDynamic);
  values->setTickAnchor(0);
  values->setTickInterval(scale.step);
  values->setLabelFormat(QStringLiteral("%g"));
  values->setLabelsFont(FormFont(QStringLiteral("Arial"), 11));
  values->setTruncateLabels(false);  // small charts would show the numbers as "..."
  chart.addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
}
