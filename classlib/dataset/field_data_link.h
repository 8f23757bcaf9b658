// TFieldDataLink: the link of an edit control bound to one field. The
// control calls Edit when the user starts changing the text (a browsing
// dataset enters edit state through the data source's AutoEdit) and
// Modified after each change; before a post the dataset asks for the data
// (UpdateData) and the control writes its text into the field
// (OnUpdateData). Whenever the field's value changes for another reason, the
// control reloads it (OnDataChange) and its pending change is dropped.
//
// Field() is a field of DataSet() (not owned) or nullptr; it is found again
// whenever the link becomes active or inactive or the layout changes. A
// field that goes closes its dataset first, so the link lets go of it in time.
#pragma once

#include <functional>
#include <string>

#include "classlib/dataset/data_link.h"

class TFieldDataLink : public TDataLink {
 public:
  using TLinkEvent = std::function<void()>;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The bound field while the link is active and the dataset has it.
  TField* Field() const { return field_; }
  // The field exists, is modifiable, and the link is not ReadOnly.
  bool CanModify() const;
  // Editing and the field can be modified.
  bool FieldEditing() const { return fieldEditing_; }

  // The control's text changed: from now on UpdateData writes it.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Drops a pending change and reloads the control.
  void Reset();
  // Edit of the dataset when the field can be modified; answers FieldEditing().
  bool Edit();

  TLinkEvent OnDataChange;     // reload the control from Field()
  TLinkEvent OnEditingChange;  // FieldEditing() changed
  TLinkEvent OnUpdateData;     // write the control's text into Field()
  TLinkEvent OnActiveChange;   // Active() changed

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void UpdateFieldEditing();

  std::string fieldName_;
  TField* field_ = nullptr;  // not owned: a field of the dataset
  bool modified_ = false;
  bool fieldEditing_ = false;
};
