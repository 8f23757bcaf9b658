/*
 * Finds the data controls among a form's child widgets by dynamic_cast and writes them one by one
 * until one refuses.
 */
#include "ui/controls/data_control.h"

#include <QWidget>

#include "ui/controls/field_binding.h"

DataControl::~DataControl() = default;

bool WriteDataControls(QWidget& form) {
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    auto* control = dynamic_cast<DataControl*>(widget);
    if (control == nullptr) continue;
    FieldBinding& binding = control->Binding();
    // Unchanged refused input only gets the focus; writing it again would repeat the message.
    if (binding.Refused() && binding.IsModified()) {
      widget->setFocus(Qt::OtherFocusReason);
      return false;
    }
    if (!binding.Write()) return false;
  }
  return true;
}
