// TType1EditForm: the journal entry dialog, "Edit Journal Entry": "Entry
// Title" (first focus), "Category", "Date" and "Journal Details" on the
// current row of Type1Source.
#pragma once

#include "app/dialogs/edit_dialog.h"

class TType1EditForm : public EditDialog {
 public:
  explicit TType1EditForm(QWidget* owner);
};
