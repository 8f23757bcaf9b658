#include "ui/chart/bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QMouseEvent>
#include <QValueAxis>

#include "classlib/dataset/dataset.h"
#include "ui/chart/bar_chart_builder.h"
#include "ui/chart/bar_chart_document.h"
#include "ui/interaction/interaction.h"

BarChart::BarChart(QWidget* parent)
    : QChartView(new QChart, parent), link_([this] { Reload(); }) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  chart()->setMargins(QMargins(2, 2, 2, 2));
  Redraw();
}

void BarChart::SetTitle(const QString& title) {
  title_ = title;
  chart()->setTitle(title);
}

void BarChart::SetFields(const QString& label_field, const QString& value_field) {
  label_field_ = label_field;
  value_field_ = value_field;
  if (link_.Active()) Reload();
}

void BarChart::SetDataSource(TDataSource* source) {
  link_.SetDataSource(source);
  if (!link_.Active()) Reload();  // an active link has reloaded already
}

void BarChart::Reload() {
  bars_ = {};
  TDataSet* data = link_.Active() ? link_.DataSet() : nullptr;
  if (data != nullptr && !label_field_.isEmpty() && !value_field_.isEmpty()) {
    try {
      bars_ = ReadBars(*data, label_field_, value_field_);
    } catch (...) {
      Redraw();
      throw;
    }
  }
  Redraw();
}

void BarChart::Redraw() { DressBarChart(*chart(), title_, bars_); }

void BarChart::Print() {
  BarChartDocument document(title_, bars_);
  CurrentInteraction().Print(document);
}

QBarSeries* BarChart::Series() const {
  const auto series = chart()->series();
  return series.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(series.first());
}

QBarCategoryAxis* BarChart::CategoryAxis() const {
  const auto axes = chart()->axes(Qt::Horizontal);
  return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
}

QValueAxis* BarChart::ValueAxis() const {
  const auto axes = chart()->axes(Qt::Vertical);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

void BarChart::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QChartView::mousePressEvent(event);
}

void BarChart::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QChartView::mouseReleaseEvent(event);
  if (click) emit Clicked();
}
