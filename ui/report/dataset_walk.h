// DataSetWalk: a guard for reading every row of a dataset: while it lives the
// dataset's controls stay still; at its end the dataset is back on the row it
// was on and its controls hear one change.
#pragma once

#include "classlib/dataset/bookmark.h"

class TDataSet;

class DataSetWalk {
 public:
  // data is not owned and must outlive the walk.
  explicit DataSetWalk(TDataSet& data);
  ~DataSetWalk();
  DataSetWalk(const DataSetWalk&) = delete;
  DataSetWalk& operator=(const DataSetWalk&) = delete;

 private:
  TDataSet& data_;
  TBookmark bookmark_;
};
