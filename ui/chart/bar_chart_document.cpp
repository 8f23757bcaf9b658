/*
 * Prints a chart by laying it out afresh for the paper, through the same layout and paint
 * functions as on screen.
 */
#include "ui/chart/bar_chart_document.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <utility>

#include "ui/chart/bar_chart_layout.h"
#include "ui/report/report_layout.h"

BarChartDocument::BarChartDocument(QString title, BarChartData bars)
    : title_(std::move(title)), bars_(std::move(bars)) {}

// Margins of 12.7 mm, half an inch, leave 10 by 7.5 inches of the 11 by 8.5 inch sheet.
QPageLayout BarChartDocument::PageLayout() const {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                     QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

void BarChartDocument::PaintPage(int, QPainter& painter) {
  const QPageLayout page = PageLayout();
  const QRectF area(0, 0, BandAreaWidth(page), BandAreaHeight(page));
  PaintBarChart(painter, LayOutBarChart(area, title_, bars_));
}
