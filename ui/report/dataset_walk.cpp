#include "ui/report/dataset_walk.h"

#include "classlib/dataset/dataset.h"

DataSetWalk::DataSetWalk(TDataSet& data) : data_(data) {
  data_.DisableControls();
  if (data_.BookmarkAvailable()) bookmark_ = data_.GetBookmark();
}

DataSetWalk::~DataSetWalk() {
  try {
    if (!bookmark_.Empty() && data_.BookmarkValid(bookmark_)) data_.GotoBookmark(bookmark_);
  } catch (...) {
    // The walk's own error, if any, is the one reported.
  }
  try {
    data_.EnableControls();
  } catch (...) {
    // A destructor never throws; the controls repaint at the next change.
  }
}
