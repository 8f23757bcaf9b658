/*
 * Shows a boolean field as a check mark and hands each toggle to the binding, which decides when
 * Store runs.
 */
#include "ui/controls/data_check_box.h"

#include <QFocusEvent>

#include "classlib/dataset/field.h"

DataCheckBox::DataCheckBox(const QString& caption, QWidget* parent)
    : FieldControl({[this] { Load(); }, [this] { Store(); }, {}}, caption, parent) {
  binding_.Reload();
}

void DataCheckBox::Load() {
  TField* field = binding_.Field();
  setChecked(field != nullptr && field->AsBoolean());
}

void DataCheckBox::Store() { binding_.Field()->SetAsBoolean(isChecked()); }

void DataCheckBox::nextCheckState() {
  if (!binding_.CanModify()) return;
  QCheckBox::nextCheckState();
  // Read before UserChanged, whose Edit reloads the box from the field and would lose the toggle.
  const bool checked = isChecked();
  binding_.UserChanged([this, checked] { setChecked(checked); });
}
