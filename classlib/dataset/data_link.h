// TDataLink: what a data-aware control (an edit, a grid, a report band, a
// chart) holds to follow a dataset through a data source. A control derives
// from it and overrides the notifications it needs.
//
// A link sees BufferCount rows of the dataset's window, from its own first
// row; ActiveRecord is the active row's place among them. The dataset keeps
// at least as many rows buffered as its largest link wants.
//
// Ownership: DataSource is not owned; the link leaves it when freed, and is
// told (ActiveChanged) when the source goes first.
// Invariants:
//   1. Active() implies DataSource() and its open DataSet(), the dataset it
//      was last told about (ActiveChanged).
//   2. While active, the link's first row lies in the dataset's window and
//      the active row is among the link's rows: 0 <= ActiveRecord() < BufferCount().
#pragma once

#include "classlib/dataset/dataset_types.h"

class TDataSource;

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  // Joins Value's links; the link hears ActiveChanged when that changes
  // whether it is active or which open dataset it follows.
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const;

  // The source's dataset is open.
  bool Active() const { return active_; }
  // The dataset is in edit, insert or set-key state and the link is not ReadOnly.
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);

  // The active row among the link's rows (0 .. RecordCount() - 1).
  int ActiveRecord() const;
  // Makes row Value of the link's rows the dataset's active row, without
  // events (for a grid or report reading its rows); the caller puts it back.
  void SetActiveRecord(int Value);
  int BufferCount() const { return bufferCount_; }
  // At least 1.
  void SetBufferCount(int Value);
  // Rows the link sees now.
  int RecordCount() const;

  // Asks the data source to edit (AutoEdit); answers Editing().
  bool Edit();
  // UpdateData, during which the link does not hear its own field changes.
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  // The rows changed as a whole; the base calls RecordChanged(nullptr).
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // The link's rows moved by Distance (positive: forward) and the active row
  // may have changed; the base calls DataSetChanged.
  virtual void DataSetScrolled(int Distance);
  virtual void EditingChanged() {}
  // The fields changed; the base calls DataSetChanged.
  virtual void LayoutChanged() { DataSetChanged(); }
  // Field was written, or (nullptr) the active record changed.
  virtual void RecordChanged(TField* Field);
  // Write pending input into the record (before a post).
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  void UpdateState();
  void DataEvent(TDataEvent Event, TDataEventInfo Info);
  // Moves the first row by the window's Shift and keeps the active row in
  // view; answers how far the link's rows moved.
  int UpdateRange(int Shift);

  TDataSource* dataSource_ = nullptr;  // not owned
  // The open dataset the link was last told about, only compared: never
  // read, and cleared when the link goes inactive (as a freed one makes it).
  const TDataSet* followed_ = nullptr;
  int bufferCount_ = 1;
  int firstRecord_ = 0;  // the link's first row in the dataset's window
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};
