// DataCheckBox: a check box of one boolean field: checked stores True,
// unchecked False (a NULL value shows unchecked). Written like DataEdit: on
// focus loss, on the form's OK and when the dataset posts. A read-only one
// does not toggle.
//
//   auto* done = Named(new DataCheckBox("Activity Completed", parent), "DoneCheckBox");
//   done->Binding().Bind(Datamodule1->Type2Source, "Done");
#pragma once

#include <QCheckBox>

#include "ui/controls/data_control.h"
#include "ui/controls/field_binding.h"

class DataCheckBox : public QCheckBox, public DataControl {
 public:
  explicit DataCheckBox(const QString& caption, QWidget* parent = nullptr);

  FieldBinding& Binding() override { return binding_; }

 protected:
  void nextCheckState() override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void Store();

  FieldBinding binding_;
};
