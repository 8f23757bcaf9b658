// DataCheckBox: a check box of one boolean field: checked stores True,
// unchecked False (a NULL value shows unchecked). Written like DataEdit: on
// focus loss, on the form's OK and when the dataset posts. A read-only one
// does not toggle.
//
//   auto* done = Named(new DataCheckBox("Activity Completed", parent), "DoneCheckBox");
//   done->Binding().Bind(Datamodule1->Type2Source, "Done");
#pragma once

#include <QCheckBox>

#include "ui/controls/field_control.h"

class DataCheckBox : public FieldControl<QCheckBox> {
 public:
  explicit DataCheckBox(const QString& caption, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;

 private:
  void Load();
  void Store();
};
