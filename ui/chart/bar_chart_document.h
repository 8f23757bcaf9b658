// BarChartDocument: a bar chart as a printable document: one page, Letter
// landscape, the chart laid out at the page's printable size. It draws its
// own copy of the bars.
#pragma once

#include "ui/chart/bar_chart_data.h"
#include "ui/interaction/printable_document.h"

class BarChartDocument : public PrintableDocument {
 public:
  BarChartDocument(QString title, BarChartData bars);

  QString Title() const override { return title_; }
  QPageLayout PageLayout() const override;
  int PageCount() override { return 1; }
  void PaintPage(int index, QPainter& painter) override;

 private:
  QString title_;
  BarChartData bars_;
};
