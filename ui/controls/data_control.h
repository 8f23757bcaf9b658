// DataControl: what every data-aware control offers beside its widget: its
// field binding. WriteDataControls writes a form's pending input, as the
// form's OK button does before the dialog closes.
#pragma once

class FieldBinding;
class QWidget;

class DataControl {
 public:
  virtual ~DataControl();
  virtual FieldBinding& Binding() = 0;
};

// Writes the pending change of every data-aware control on form, in the
// order of the widget tree. At the first refusal the field's message is
// shown (unless it was just shown for the same, unchanged input), the focus
// goes to that control and the answer is false; the later controls keep
// their changes for the next try.
bool WriteDataControls(QWidget& form);
