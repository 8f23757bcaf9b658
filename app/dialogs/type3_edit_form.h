// TType3EditForm: the photograph dialog, "Edit Photo Information": "Photo
// Name" (first focus), "Date", "Photo Description:" on the left and the
// picture Pic (314 x 271) with Copy, Cut and Paste on the right, on the
// current row of Type3Source. No category: a photograph's stays empty.
#pragma once

#include "app/dialogs/picture_edit_dialog.h"

class TType3EditForm : public PictureEditDialog {
 public:
  explicit TType3EditForm(QWidget* owner);
};
