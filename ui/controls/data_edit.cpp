/*
 * Edits one field as a line of text: the binding calls Load to fill the line and Store to write it
 * back, while typing enters through Edited.
 */
#include "ui/controls/data_edit.h"

#include <QFocusEvent>

#include "classlib/dataset/field.h"
#include "ui/controls/field_text.h"

DataEdit::DataEdit(QWidget* parent)
    : FieldControl({[this] { Load(); }, [this] { Store(); }, [this](bool on) { setReadOnly(on); }}, parent) {
  connect(this, &QLineEdit::textEdited, this, &DataEdit::Edited);
  binding_.Reload();
}

void DataEdit::Load() {
  TField* field = binding_.Field();
  // A string field of size 20 allows 20 characters; another type, size 0 or no field gives 32767.
  // Set before setText, which would cut the text to the old limit.
  setMaxLength(field != nullptr && field->DataType() == ftString && field->Size() > 0 ? field->Size() : 32767);
  setText(field != nullptr ? FromFieldText(field->Text()) : QString());
  // A text longer than the field shows from its start.
  setCursorPosition(0);
  setModified(false);
}

void DataEdit::Store() {
  TField* field = binding_.Field();
  field->SetText(ToFieldText(text(), field->DisplayName()));
}

void DataEdit::Edited(const QString& text) {
  // Taken now, because the reload on the first edit moves the cursor to 0.
  const int cursor = cursorPosition();
  binding_.UserChanged([this, text, cursor] {
    setText(text);
    setCursorPosition(cursor);
  });
}

void DataEdit::focusOutEvent(QFocusEvent* event) {
  const bool had = binding_.IsModified();
  FieldControl::focusOutEvent(event);
  if (had && binding_.Refused()) selectAll();
}
