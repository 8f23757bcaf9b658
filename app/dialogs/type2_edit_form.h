// TType2EditForm: the activity dialog, "Edit Activity Entry": "Activity"
// (first focus), "Category", "Date", "Due Date", "Activity Completed" and
// "Activity Details" on the current row of Type2Source.
#pragma once

#include "app/dialogs/edit_dialog.h"

class TType2EditForm : public EditDialog {
 public:
  explicit TType2EditForm(QWidget* owner);
};
