// GridDataLink: the data link of a grid. It sees as many rows of the
// dataset's window as the grid shows, and calls OnChanged whenever they, the
// active row, the fields or the dataset's state may have changed.
#pragma once

#include <functional>

#include "classlib/dataset/data_link.h"

class GridDataLink : public TDataLink {
 public:
  std::function<void()> OnChanged;

 protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void DataSetScrolled(int) override { Changed(); }
  void EditingChanged() override { Changed(); }
  void LayoutChanged() override { Changed(); }
  void RecordChanged(TField*) override { Changed(); }

 private:
  void Changed() {
    if (OnChanged) OnChanged();
  }
};
