/*
 * Walks an open dataset once and copies each row's label and value into a list of bars.
 */
#include "ui/chart/bar_chart_data.h"

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "platform/win1252.h"
#include "ui/report/dataset_walk.h"

BarChartData ReadBars(TDataSet& data, const QString& label_field, const QString& value_field) {
  // Both fields are looked up before the cursor moves, so a missing one throws early.
  TField* label = data.FieldByName(label_field.toStdString());
  TField* value = data.FieldByName(value_field.toStdString());
  BarChartData bars;
  DataSetWalk walk(data);
  data.First();
  while (!data.Eof()) {
    bars.labels << QString::fromStdString(Win1252ToUtf8(label->DisplayText()));
    // A Null still adds a 0, which keeps labels and values paired by index.
    bars.values.push_back(value->IsNull() ? 0.0 : value->AsFloat());
    data.Next();
  }
  return bars;
}
