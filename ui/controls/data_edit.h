// DataEdit: a one-line edit of one field (text, date or number): shows the
// field's text, and writes what was typed on focus loss, on the form's OK
// (WriteDataControls) and when the dataset posts. A string field limits the
// length to its size. Text the field refuses keeps the focus, selected.
//
//   auto* edit = Named(new DataEdit(parent), "JournalDateEdit");
//   edit->Binding().Bind(Datamodule1->Type1Source, "JournalDate");
#pragma once

#include <QLineEdit>

#include "ui/controls/data_control.h"
#include "ui/controls/field_binding.h"

class DataEdit : public QLineEdit, public DataControl {
 public:
  explicit DataEdit(QWidget* parent = nullptr);

  FieldBinding& Binding() override { return binding_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void Store();
  void Edited(const QString& text);

  FieldBinding binding_;
};
