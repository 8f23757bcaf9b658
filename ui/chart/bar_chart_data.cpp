#include "ui/chart/bar_chart_data.h"

#include <algorithm>
#include <cmath>

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "platform/win1252.h"
#include "ui/report/dataset_walk.h"

BarChartData ReadBars(TDataSet& data, const QString& label_field, const QString& value_field) {
  TField* label = data.FieldByName(label_field.toStdString());
  TField* value = data.FieldByName(value_field.toStdString());
  BarChartData bars;
  DataSetWalk walk(data);
  data.First();
  while (!data.Eof()) {
    bars.labels << QString::fromStdString(Win1252ToUtf8(label->DisplayText()));
    bars.values.push_back(value->IsNull() ? 0.0 : value->AsFloat());
    data.Next();
  }
  return bars;
}

ValueScale ScaleFor(const std::vector<double>& values) {
  double highest = 0;
  for (double v : values) {
    if (std::isfinite(v)) highest = std::max(highest, v);
  }
  // A sixth above the tallest bar leaves room for its label.
  const double wanted = std::max(1.0, highest + std::max(1.0, highest / 6.0));
  // A round step giving at most about six intervals.
  const double rough = wanted / 6.0;
  double step = 1;
  while (step < rough) {
    if (step * 2 >= rough) {
      step *= 2;
    } else if (step * 5 >= rough) {
      step *= 5;
    } else {
      step *= 10;
    }
  }
  return {std::ceil(wanted / step) * step, step};
}
