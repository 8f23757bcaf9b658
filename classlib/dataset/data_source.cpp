#include "classlib/dataset/data_source.h"

#include <algorithm>

#include "classlib/database_error.h"
#include "classlib/dataset/data_link.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"

TDataSource::~TDataSource() {
  Destroying();
  if (dataSet_ != nullptr) {
    RemoveFreeNotification(dataSet_);
    dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
  }
  state_ = dsInactive;
  const std::vector<TDataLink*> links = links_;
  links_.clear();
  for (TDataLink* link : links) {
    link->dataSource_ = nullptr;
    link->UpdateState();
  }
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  if (Value != nullptr && IsLinkedTo(Value)) DatabaseError(dbconsts::SCircularDataLink);
  if (dataSet_ != nullptr) {
    RemoveFreeNotification(dataSet_);
    dataSet_->RemoveDataSource(this);
  }
  dataSet_ = Value;
  if (dataSet_ != nullptr) {
    FreeNotification(dataSet_);
    dataSet_->AddDataSource(this);
  }
  // Told even when the state stays: a link may now follow another dataset.
  state_ = dataSet_ != nullptr ? dataSet_->State() : dsInactive;
  UpdateLinks();
}

void TDataSource::Edit() {
  if (AutoEdit && dataSet_ != nullptr && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
  // Bounded: a chain longer than the number of sources it could pass
  // through would be a cycle already.
  for (int guard = 0; DataSet != nullptr && guard < 10000; ++guard) {
    TDataSource* master = DataSet->GetDataSource();
    if (master == nullptr) return false;
    if (master == this) return true;
    DataSet = master->DataSet();
  }
  return false;
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove || dataSet_ == nullptr) return;
  if (AComponent == static_cast<TComponent*>(dataSet_)) {
    // The dataset is being freed: it detaches its sources itself; here only
    // the pointer is dropped (the dataset may be half destroyed).
    dataSet_ = nullptr;
    state_ = dsInactive;
    UpdateLinks();
  }
}

void TDataSource::AddLink(TDataLink* Link) {
  links_.push_back(Link);
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveLink(TDataLink* Link) {
  links_.erase(std::remove(links_.begin(), links_.end(), Link), links_.end());
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::UpdateState() {
  const TDataSetState now = dataSet_ != nullptr ? dataSet_->State() : dsInactive;
  if (now == state_) return;
  state_ = now;
  UpdateLinks();
}

void TDataSource::UpdateLinks() {
  // A link told may leave the source, or make another one leave.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->UpdateState();
  }
}

void TDataSource::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(Event, Info);
  }
}
