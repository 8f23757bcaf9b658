/*
 * Keeps a control's view of a dataset in step with it. UpdateState compares the source's state and
 * dataset with what the link last knew and announces only differences. DataEvent moves the link's
 * rows with UpdateRange before it calls a notification, so a handler finds them in place. Row
 * numbers given to or by the link count from firstRecord_, its offset in the dataset's window.
 */
#include "classlib/dataset/data_link.h"

#include <algorithm>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"

TDataLink::~TDataLink() {
  if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == dataSource_) return;
  if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
  dataSource_ = Value;
  if (dataSource_ != nullptr) dataSource_->AddLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  UpdateState();
}

void TDataLink::UpdateState() {
  TDataSet* dataSet = DataSet();
  const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
  const bool active = state != dsInactive && dataSet != nullptr;
  const bool editing = active && !readOnly_ && (state == dsEdit || state == dsInsert || state == dsSetKey);
  // Another open dataset in place of the one followed is a change as well:
  // whatever the link took from the old one (fields, rows) is gone.
  if (active != active_ || (active && dataSet != followed_)) {
    // All three are set before ActiveChanged, so a handler that asks for Active() or
    // ActiveRecord() gets the new answer.
    active_ = active;
    followed_ = active ? dataSet : nullptr;
    firstRecord_ = 0;
    if (active_) UpdateRange(0);
    ActiveChanged();
  }
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

int TDataLink::UpdateRange(int Shift) {
  const TDataSet* d = DataSet();
  const int old = firstRecord_;
  if (d == nullptr) return 0;
  const int count = d->WindowCount();
  const int active = d->ActiveRecord();
  // The first row may lie between low, which keeps the active row from falling off the end, and
  // high, which avoids blank rows while the window has enough. With 10 rows in the window, 4 in
  // the link and row 6 active, the range is 3 to 6: from 0 with Shift 0 the link moves to 3 and
  // answers 3; from 4 with Shift 1 it also lands on 3 but answers 0, as it shows the same rows.
  const int low = std::max(0, active - bufferCount_ + 1);
  const int high = std::min(active, std::max(0, count - bufferCount_));
  firstRecord_ = std::clamp(old - Shift, low, std::max(low, high));
  return firstRecord_ + Shift - old;
}

void TDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  // Nothing from a dataset the link has not yet been told it follows.
  if (!active_ || DataSet() != followed_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(Info.Field);
      break;
    case deDataSetChange:
      UpdateRange(Info.Distance);
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(UpdateRange(Info.Distance));
      break;
    case deLayoutChange:
      UpdateRange(0);
      LayoutChanged();
      break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
  }
}

void TDataLink::DataSetScrolled(int) { DataSetChanged(); }

void TDataLink::RecordChanged(TField*) {}

int TDataLink::ActiveRecord() const {
  const TDataSet* d = DataSet();
  return (active_ && d != nullptr) ? d->ActiveRecord() - firstRecord_ : 0;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* d = DataSet();
  if (active_ && d != nullptr && Value >= 0 && Value < RecordCount()) d->SetActiveRecordIndex(firstRecord_ + Value);
}

void TDataLink::SetBufferCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == bufferCount_) return;
  bufferCount_ = Value;
  if (TDataSet* d = DataSet()) {
    // Comes first, so that UpdateRange measures the window as the dataset leaves it.
    d->UpdateBufferCount();
    if (active_) UpdateRange(0);
  }
}

int TDataLink::RecordCount() const {
  const TDataSet* d = DataSet();
  if (!active_ || d == nullptr) return 0;
  return std::max(0, std::min(bufferCount_, d->WindowCount() - firstRecord_));
}

bool TDataLink::Edit() {
  if (dataSource_ != nullptr && !readOnly_) dataSource_->Edit();
  // A successful edit has already set editing_ through UpdateState by now; with AutoEdit off it
  // stays as it was.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // Clears the flag even when UpdateData throws; otherwise the link would stay deaf to field and
  // record changes.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{updating_};
  updating_ = true;
  UpdateData();
}
