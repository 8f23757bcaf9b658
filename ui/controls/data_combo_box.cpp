/*
 * Lets the user type or pick a text for one field. Typing and picking both end in Edited, which
 * reports to the binding; the binding calls Load and Store back. While it forbids changes, the
 * popup, the wheel and keys without text are blocked.
 */
#include "ui/controls/data_combo_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "classlib/dataset/field.h"
#include "ui/controls/field_text.h"

DataComboBox::DataComboBox(QWidget* parent)
    : FieldControl({[this] { Load(); }, [this] { Store(); }, [this](bool on) { SetReadOnly(on); }}, parent) {
  setEditable(true);
  // Otherwise Enter would add the typed text to the fixed list.
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, &DataComboBox::Edited);
  connect(this, &QComboBox::activated, this, [this](int) { Edited(currentText()); });
  // Comes last, because Load uses the line edit that setEditable creates.
  binding_.Reload();
}

void DataComboBox::SetItems(const QStringList& items) {
  // clear() and addItems() change the edit text, so it is kept and put back.
  const QString shown = currentText();
  clear();
  addItems(items);
  setEditText(shown);
}

void DataComboBox::showPopup() {
  if (binding_.CanModify()) QComboBox::showPopup();
}

void DataComboBox::Load() {
  TField* field = binding_.Field();
  setEditText(field != nullptr ? FromFieldText(field->Text()) : QString());
  // A text longer than the field shows from its start.
  lineEdit()->setCursorPosition(0);
}

void DataComboBox::Store() {
  TField* field = binding_.Field();
  field->SetText(ToFieldText(currentText(), field->DisplayName()));
}

void DataComboBox::Edited(const QString& text) {
  binding_.UserChanged([this, text] { setEditText(text); });
}

void DataComboBox::SetReadOnly(bool on) {
  if (lineEdit() != nullptr) lineEdit()->setReadOnly(on);
}

void DataComboBox::keyPressEvent(QKeyEvent* event) {
  // The arrows would choose another item of a read-only combo.
  if (!binding_.CanModify() && event->text().isEmpty()) {
    event->ignore();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void DataComboBox::wheelEvent(QWheelEvent* event) {
  if (!binding_.CanModify()) {
    // Ignored, the event goes on to the parent, which may scroll instead.
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}
