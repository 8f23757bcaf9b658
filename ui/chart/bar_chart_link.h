// BarChartLink: the data link of a bar chart. It calls its callback whenever
// the bars may have changed: the dataset opened or closed, its rows changed
// as a whole, or a row was posted; not on scrolling, nor while rows are edited.
#pragma once

#include <functional>

#include "classlib/dataset/data_link.h"

class BarChartLink : public TDataLink {
 public:
  // changed is called with the link in its new state; it may read the dataset
  // (what that walk sends back is not passed on).
  explicit BarChartLink(std::function<void()> changed);

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;

 private:
  void Notify();

  std::function<void()> changed_;
  bool notifying_ = false;
};
