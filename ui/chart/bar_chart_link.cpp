/*
 * Turns dataset events into one callback: the handlers that matter all end in Notify, which drops
 * calls made while the callback runs or an open dataset is not browsing.
 */
#include "ui/chart/bar_chart_link.h"

#include <utility>

#include "classlib/dataset/dataset.h"

BarChartLink::BarChartLink(std::function<void()> changed) : changed_(std::move(changed)) {}

void BarChartLink::ActiveChanged() { Notify(); }

void BarChartLink::DataSetChanged() { Notify(); }

void BarChartLink::DataSetScrolled(int) {}

void BarChartLink::RecordChanged(TField* Field) {
  if (Field == nullptr) Notify();
}

void BarChartLink::EditingChanged() {
  if (!Editing()) Notify();  // a post or cancel ended the edit
}

void BarChartLink::Notify() {
  if (notifying_) return;
  // A closed dataset passes this test, so closing it still reaches the callback.
  if (Active() && DataSet()->State() != dsBrowse) return;
  notifying_ = true;
  try {
    changed_();
  } catch (...) {
    notifying_ = false;
    throw;
  }
  notifying_ = false;
}
