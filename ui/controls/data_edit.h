// DataEdit: a one-line edit of one field (text, date or number): shows the
// field's text (from its start when it is wider than the edit), and writes
// what was typed on focus loss, on the form's OK (WriteDataControls) and
// when the dataset posts. A string field limits the length to its size.
// Text the field refuses keeps the focus, selected.
//
//   auto* edit = Named(new DataEdit(parent), "JournalDateEdit");
//   edit->Binding().Bind(Datamodule1->Type1Source, "JournalDate");
#pragma once

#include <QLineEdit>

#include "ui/controls/field_control.h"

class DataEdit : public FieldControl<QLineEdit> {
 public:
  explicit DataEdit(QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void Store();
  void Edited(const QString& text);
};
