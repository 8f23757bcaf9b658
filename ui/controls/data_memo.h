// DataMemo: a multi-line edit of one memo field. Stored lines end in CR LF;
// the control shows them as lines. Written like DataEdit: on focus loss, on
// the form's OK and when the dataset posts.
//
//   auto* memo = Named(new DataMemo(parent), "DetailsMemo");
//   memo->Binding().Bind(Datamodule1->Type1Source, "Details");
#pragma once

#include <QPlainTextEdit>

#include "ui/controls/field_control.h"

class DataMemo : public FieldControl<QPlainTextEdit> {
 public:
  explicit DataMemo(QWidget* parent = nullptr);

 private:
  void Load();
  void Store();
  void Edited();
};
