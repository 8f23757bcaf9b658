/*
 * Turns events of the master's data source into two callbacks for the detail. ActiveChanged
 * resolves the names into field pointers, and RecordChanged uses that list to decide which changes
 * matter, so the list must be current before records move.
 */
#include "components/table/master_data_link.h"

#include <algorithm>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"

void TVarnelMasterDataLink::SetFieldNames(const std::string& Value) {
  if (Value == fieldNames_) return;
  fieldNames_ = Value;
  ActiveChanged();
}

bool TVarnelMasterDataLink::DetailOpen() const {
  return detail_->Active() && !detail_->ComponentState().Contains(csDestroying);
}

void TVarnelMasterDataLink::ActiveChanged() {
  fields_.clear();
  if (Active()) {
    try {
      fields_ = DataSet()->GetFieldList(fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  // The fields are refilled even for a closed detail, which reads them when it opens.
  if (!DetailOpen()) return;
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TVarnelMasterDataLink::CheckBrowseMode() {
  if (detail_->Active()) detail_->CheckBrowseMode();
}

void TVarnelMasterDataLink::RecordChanged(TField* Field) {
  // In dsSetKey the master's fields take search values, not a record's.
  if (DataSource() == nullptr || DataSource()->State() == dsSetKey) return;
  if (!detail_->Active() || fields_.empty()) return;
  // A null Field stands for the whole record and passes the filter.
  if (Field != nullptr && std::find(fields_.begin(), fields_.end(), Field) == fields_.end()) return;
  if (OnMasterChange) OnMasterChange();
}
