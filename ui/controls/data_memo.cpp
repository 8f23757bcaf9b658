/*
 * Edits a memo field as plain text, with FromMemoText and ToMemoText converting between the
 * field's string and the editor's.
 */
#include "ui/controls/data_memo.h"

#include <QFocusEvent>
#include <QTextCursor>

#include "classlib/dataset/field.h"
#include "ui/controls/field_text.h"

DataMemo::DataMemo(QWidget* parent)
    : FieldControl({[this] { Load(); }, [this] { Store(); }, [this](bool on) { setReadOnly(on); }}, parent) {
  // textChanged also fires on setPlainText, unlike a line edit's textEdited; the binding ignores
  // it while it loads or puts back.
  connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::Edited);
  binding_.Reload();
}

void DataMemo::Load() {
  TField* field = binding_.Field();
  setPlainText(field != nullptr ? FromMemoText(field->AsString()) : QString());
}

void DataMemo::Store() {
  TField* field = binding_.Field();
  field->SetAsString(ToMemoText(toPlainText(), field->DisplayName()));
}

void DataMemo::Edited() {
  const QString text = toPlainText();
  const int position = textCursor().position();
  binding_.UserChanged([this, text, position] {
    setPlainText(text);
    QTextCursor cursor = textCursor();
    // A position past the end would be rejected, so it is capped at the text's length.
    cursor.setPosition(std::min(position, static_cast<int>(text.size())));
    setTextCursor(cursor);
  });
}
