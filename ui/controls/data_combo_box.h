// DataComboBox: a drop-down of one field offering a fixed list that also
// takes typed text (stored as typed, cut to a string field's size). Written
// like DataEdit: on focus loss, on the form's OK and when the dataset posts.
// A text wider than the control shows from its start. A read-only one shows
// the field and opens no list.
//
//   auto* combo = Named(new DataComboBox(parent), "CategoryCombo");
//   combo->SetItems(CategoryList());
//   combo->Binding().Bind(Datamodule1->Type1Source, "Category");
#pragma once

#include <QComboBox>
#include <QStringList>

#include "ui/controls/field_control.h"

class DataComboBox : public FieldControl<QComboBox> {
 public:
  explicit DataComboBox(QWidget* parent = nullptr);

  FieldBinding& Binding() override { return binding_; }
  // The fixed list, in order; the shown text stays the field's.
  void SetItems(const QStringList& items);

  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Load();
  void Store();
  void Edited(const QString& text);
  void SetReadOnly(bool on);
};
