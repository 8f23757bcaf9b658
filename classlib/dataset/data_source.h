// TDataSource: the component between one dataset and the data links of the
// controls bound to it. It passes the dataset's events on to its links and
// tells them when the dataset opens, closes or starts or ends editing.
//
// Ownership: DataSet is not owned; the source leaves it when either goes
// (the dataset detaches its sources when freed; a free notification clears
// DataSet). Links are not owned; a link leaves its source when freed, and
// the links of a source that goes are detached and told.
// Invariants:
//   1. links_ holds exactly the links whose DataSource() is this.
//   2. With a DataSet, this source is among that dataset's data sources.
//   3. State() is the dataset's state as the links last heard it.
#pragma once

#include <vector>

#include "classlib/component.h"
#include "classlib/dataset/dataset_types.h"

class TDataLink;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // A dataset whose master chain leads back to this source raises "Circular
  // datalinks are not allowed".
  void SetDataSet(TDataSet* Value);
  // The dataset's state as the links last heard it.
  TDataSetState State() const { return state_; }
  // AutoEdit (default on): a link's first change puts a browsing dataset in
  // edit state.
  bool AutoEdit = true;
  // Edit of a browsing dataset when AutoEdit is on.
  void Edit();
  // Whether this source is on DataSet's master chain: DataSet's data source,
  // or that source's dataset's, and so on.
  bool IsLinkedTo(TDataSet* DataSet) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddLink(TDataLink* Link);
  void RemoveLink(TDataLink* Link);
  // From the dataset.
  void DataEvent(TDataEvent Event, TDataEventInfo Info);
  void UpdateState();
  // Each link looks at the source's state and dataset again.
  void UpdateLinks();

  TDataSet* dataSet_ = nullptr;     // not owned
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;   // not owned
};
