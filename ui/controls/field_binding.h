// FieldBinding: what a data-aware control holds to show and change one field
// of the row a data source's dataset stands on. It owns the control's field
// data link and runs the control's three parts at the right moments:
//   Load      the field's value into the control (scroll, post, cancel,
//             close, reopen, any write of the field by someone else);
//   Store     the control's value into the field (on Write, and when the
//             dataset posts);
//   ReadOnly  whether the control may be changed now (a read-only binding,
//             a field or dataset that cannot be modified, no field).
// A user's change goes through UserChanged: the first change of a browsed
// row puts the dataset into edit state (which reloads the control, so the
// change is put back after), later ones only mark the control modified.
// Every call into the dataset runs inside the message guard.
//
// Ownership: control is not owned and must outlive the binding (the binding
// is a member of the control). The data source is not owned; the link lets go
// of it when it goes.
// Invariants:
//   1. While loading or putting back a change, control signals are no user changes.
//   2. Refused() only while a pending change was refused and not changed since.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "classlib/dataset/field_data_link.h"

class TDataSource;
class TField;

class FieldBinding {
 public:
  struct Parts {
    std::function<void()> Load;
    std::function<void()> Store;
    std::function<void(bool)> SetReadOnly;
  };

  // No part runs before the first Reload or Bind.
  FieldBinding(QWidget& control, Parts parts);
  FieldBinding(const FieldBinding&) = delete;
  FieldBinding& operator=(const FieldBinding&) = delete;

  // Binds the control to field of source's dataset (either may change later).
  void Bind(TDataSource* Source, const std::string& Field);
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* Source) { link_.SetDataSource(Source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& Field) { link_.SetFieldName(Field); }
  // A read-only control shows the field and never changes the dataset's state.
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool Value);

  // The bound field, while the dataset is open and has it.
  TField* Field() const { return link_.Field(); }
  // The user may change the control: bound, not read-only, field modifiable.
  bool CanModify() const { return link_.CanModify(); }
  // A change is waiting to be written.
  bool IsModified() const { return link_.IsModified(); }
  bool Refused() const { return refused_; }

  // After a change by the user. PutBack makes the control show that change
  // again (after the reload of the dataset's Edit). When the change cannot
  // be made (read-only, or Edit failed, its message shown), the control is
  // reloaded from the field.
  void UserChanged(const std::function<void()>& PutBack);
  // Writes a pending change into the field. A refusal shows the field's
  // message, puts the focus back on the control and answers false.
  bool Write();
  // The control lost the focus: writes, unless the focus only went to
  // another window or a popup.
  void FocusLost(Qt::FocusReason Reason);
  // Reloads the control from the field, dropping a pending change.
  void Reload();

 private:
  void Load();
  void UpdateReadOnly();

  QWidget& control_;  // not owned: the control this binding is a member of
  Parts parts_;
  TFieldDataLink link_;
  bool quiet_ = false;    // loading or putting back: control signals are ours
  bool refused_ = false;  // the pending change was refused
};
