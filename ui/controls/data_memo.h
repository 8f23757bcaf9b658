// DataMemo: a multi-line edit of one memo field. Stored lines end in CR LF;
// the control shows them as lines. Written like DataEdit: on focus loss, on
// the form's OK and when the dataset posts.
//
//   auto* memo = Named(new DataMemo(parent), "DetailsMemo");
//   memo->Binding().Bind(Datamodule1->Type1Source, "Details");
#pragma once

#include <QPlainTextEdit>

#include "ui/controls/data_control.h"
#include "ui/controls/field_binding.h"

class DataMemo : public QPlainTextEdit, public DataControl {
 public:
  explicit DataMemo(QWidget* parent = nullptr);

  FieldBinding& Binding() override { return binding_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void Store();
  void Edited();

  FieldBinding binding_;
};
