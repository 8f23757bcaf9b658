// BarChart: a bar chart control bound to a dataset: one bar per row, in the
// rows' order, labelled by one field and as high as another; redrawn when the
// dataset opens, closes or changes (a closed dataset shows no bars). It is
// laid out afresh for its size whenever it is painted (BarChartLayout: no
// text over another; a value or name not written whole shows on hover). A
// click emits Clicked; Print prints the chart alone on a page.
//
//   BarChart* chart = new BarChart(panel);
//   chart->setObjectName("Type1Chart");
//   chart->SetTitle("Journal Entries");
//   chart->SetFields("category", "Count Of type1num");
//   chart->SetDataSource(source);   // source -> the graph query
//
// Ownership: the data source is not owned; the chart leaves it when freed
// and is told when it goes.
#pragma once

#include <QString>
#include <QWidget>

#include "ui/chart/bar_chart_data.h"
#include "ui/chart/bar_chart_layout.h"
#include "ui/chart/bar_chart_link.h"

class TDataSource;

class BarChart : public QWidget {
  Q_OBJECT

 public:
  explicit BarChart(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  // The field whose text labels each bar and the one whose value is its height.
  void SetFields(const QString& label_field, const QString& value_field);
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source);

  // The bars shown now.
  const BarChartData& Bars() const { return bars_; }
  // Reads the bars from the dataset again (done by the link on every change).
  // Throws what reading the dataset throws; the chart then shows no bars.
  void Reload();
  // The chart laid out at its present size, as it is painted.
  BarChartLayout Layout() const;

  // Prints the chart through the interaction object, laid out at the page's size.
  void Print();

 signals:
  void Clicked();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  QString label_field_;
  QString value_field_;
  BarChartData bars_;
  BarChartLink link_;
  bool pressed_ = false;
};
