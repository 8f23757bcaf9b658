/*
 * Lays out the photograph dialog in two columns that both start at FieldsTop(), with the stacked
 * fields and the picture sharing one data source.
 */
#include "app/dialogs/type3_edit_form.h"

#include "app/data/datamodule.h"
#include "app/dialogs/data_source_of.h"
#include "app/views/field_stack.h"

TType3EditForm::TType3EditForm(QWidget* owner)
    : PictureEditDialog(owner, {"Type3EditForm", "Edit Photo Information",
                                "Enter/Edit Photo and Information", 610, 510}) {
  TDataSource* source = DataSourceOf(&TDatamodule1::Type3Source);
  FieldStack stack(Client(), source, 8, FieldsTop(), 268);
  SetFirstFocus(stack.Add({"Photo Name", "ResourceName", FieldKind::Edit}));
  stack.Add({"Date", "PhotoDate", FieldKind::Edit, 100});
  stack.Add({"Photo Description:", "Details", FieldKind::Memo, 0, 310});
  // With FieldsTop() at 40 the picture covers y 40 to 311, and the buttons start at 319, 8 below
  // it.
  AddPicture(source, "Pic", QRect(286, FieldsTop(), 314, 271), QPoint(286, FieldsTop() + 279));
  FitClient();
}
