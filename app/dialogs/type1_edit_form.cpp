/*
 * Fills the common edit frame with the four fields of a journal entry, stacked from FieldsTop() in
 * the order they are added.
 */
#include "app/dialogs/type1_edit_form.h"

#include "app/data/datamodule.h"
#include "app/dialogs/data_source_of.h"
#include "app/views/field_stack.h"

TType1EditForm::TType1EditForm(QWidget* owner)
    : EditDialog(owner, {"Type1EditForm", "Edit Journal Entry", "Enter/Edit Journal Entry", 406, 412}) {
  FieldStack stack(Client(), DataSourceOf(&TDatamodule1::Type1Source), 8, FieldsTop(), 380);
  SetFirstFocus(stack.Add({"Entry Title", "JournalName", FieldKind::Edit}));
  stack.Add({"Category", "Category", FieldKind::Category, 200});
  stack.Add({"Date", "JournalDate", FieldKind::Edit, 100});
  stack.Add({"Journal Details", "Details", FieldKind::Memo, 0, 170});
  // Comes after the last Add, as the content is sized to the fields.
  FitClient();
}
