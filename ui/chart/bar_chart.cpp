/*
 * Keeps a copy of the dataset's bars and computes a new layout from it for each paint and each
 * tooltip, so no stored layout can go stale after a resize. The data link calls Reload, which
 * refills the bars and asks for a repaint. Printing hands the title and the bars to a separate
 * document.
 */
#include "ui/chart/bar_chart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "classlib/dataset/dataset.h"
#include "ui/chart/bar_chart_document.h"
#include "ui/interaction/interaction.h"

// link_ is declared after the title, fields and bars, so they exist before its callback can run
// and outlive it.
BarChart::BarChart(QWidget* parent) : QWidget(parent), link_([this] { Reload(); }) {
  // PaintBarChart fills the whole area white, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void BarChart::SetTitle(const QString& title) {
  title_ = title;
  update();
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
  // Only schedules the repaint, so it may come before the read; if the read throws, the old bars
  // still leave the screen.
  update();
  TDataSet* data = link_.Active() ? link_.DataSet() : nullptr;
  if (data != nullptr && !label_field_.isEmpty() && !value_field_.isEmpty()) {
    bars_ = ReadBars(*data, label_field_, value_field_);
  }
}

BarChartLayout BarChart::Layout() const { return LayOutBarChart(QRectF(rect()), title_, bars_); }

void BarChart::Print() {
  BarChartDocument document(title_, bars_);
  CurrentInteraction().Print(document);
}

bool BarChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = Layout().ToolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBarChart(painter, Layout());
}

void BarChart::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void BarChart::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  // Emitted last, when pressed_ is cleared and the base class has had the event.
  if (click) emit Clicked();
}
