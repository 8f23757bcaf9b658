// The bars of a chart: one label and one value per bar, in order, and their
// reading from a dataset.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

struct BarChartData {
  QStringList labels;
  std::vector<double> values;  // same count as labels
};

// One bar per row of data, first to last: labelled by label_field's text, as
// high as value_field's value (0 when Null). The dataset keeps its row.
// Requires: data is open; both fields exist (else the dataset's "Field not
// found" error).
BarChartData ReadBars(TDataSet& data, const QString& label_field, const QString& value_field);
