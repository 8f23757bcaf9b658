/*
 * Keeps an edit control's link in step with its dataset: the dataset's events find the field
 * again, recompute whether it is being edited, and drop or deliver the pending change.
 */
#include "classlib/dataset/field_data_link.h"

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"

void TFieldDataLink::SetFieldName(const std::string& Value) {
  if (Value == fieldName_) return;
  fieldName_ = Value;
  UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ != nullptr && field_->CanModify(); }

void TFieldDataLink::Reset() {
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return fieldEditing_;
}

void TFieldDataLink::UpdateField() {
  TDataSet* d = DataSet();
  field_ = (Active() && d != nullptr && !fieldName_.empty()) ? d->FindField(fieldName_) : nullptr;
  // Comes after the lookup because CanModify asks the new field_.
  UpdateFieldEditing();
  Reset();
}

void TFieldDataLink::UpdateFieldEditing() {
  const bool now = Editing() && CanModify();
  if (now == fieldEditing_) return;
  fieldEditing_ = now;
  // A pending change does not survive the switch, in either direction.
  modified_ = false;
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() { UpdateFieldEditing(); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  // nullptr stands for the whole record.
  if (Field == nullptr || Field == field_) Reset();
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ != nullptr && OnUpdateData) OnUpdateData();
  // Cleared after the handler, so a change whose write raises stays pending.
  modified_ = false;
}
