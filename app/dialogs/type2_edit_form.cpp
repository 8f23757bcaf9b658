/*
 * Fills the common edit frame with the six fields of an activity, all on one data source, and fits
 * the scrolling area once they are in place.
 */
#include "app/dialogs/type2_edit_form.h"

#include "app/data/datamodule.h"
#include "app/dialogs/data_source_of.h"
#include "app/views/field_stack.h"

TType2EditForm::TType2EditForm(QWidget* owner)
    : EditDialog(owner, {"Type2EditForm", "Edit Activity Entry", "Enter/Edit Activity Entry", 405, 475}) {
  FieldStack stack(Client(), DataSourceOf(&TDatamodule1::Type2Source), 8, FieldsTop(), 380);
  // Add returns the control it made; this one is kept so that FormActivate can focus it.
  SetFirstFocus(stack.Add({"Activity", "ActivityName", FieldKind::Edit}));
  stack.Add({"Category", "Category", FieldKind::Category, 200});
  stack.Add({"Date", "ActivityDate", FieldKind::Edit, 100});
  stack.Add({"Due Date", "DueDate", FieldKind::Edit, 100});
  stack.Add({"Activity Completed", "Done", FieldKind::Check, 200});
  stack.Add({"Activity Details", "Details", FieldKind::Memo, 0, 166});
  FitClient();
}
