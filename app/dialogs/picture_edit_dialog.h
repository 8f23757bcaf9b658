// PictureEditDialog: an edit dialog with a picture field and its "Copy",
// "Cut" and "Paste" buttons (CopyBut, CutBut, PasteBut): copy puts the
// picture on the clipboard and changes nothing; cut and paste change the
// picture field of the row being edited (paste takes a bitmap from the
// clipboard and does nothing without one).
#pragma once

#include <QPoint>
#include <QRect>

#include "app/dialogs/edit_dialog.h"

class DataImage;
class TDataSource;

class PictureEditDialog : public EditDialog {
 public:
  using EditDialog::EditDialog;

  void CopyButClick();
  void CutButClick();
  void PasteButClick();

  DataImage* Picture() const { return picture_; }

 protected:
  // Makes the picture control named field (a child of the client area,
  // bound to field of source, which may be null) at x, y, width x height,
  // with the three buttons in a row at buttons_x, buttons_y.
  void AddPicture(TDataSource* source, const char* field, QRect place, QPoint buttons);

 private:
  DataImage* picture_ = nullptr;  // a child of the client area
};
