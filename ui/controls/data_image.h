// DataImage: the picture of one graphic field (a bitmap or a JPEG), with the
// clipboard: copy puts the picture on the clipboard and changes nothing; cut
// copies, then empties the field; paste stores the clipboard's image as a
// 24-bit bitmap. Cut and paste write the field at once (the first change of
// a browsed row puts the dataset into edit state). A read-only one only
// copies. Undecodable bytes show an empty frame.
//
//   auto* pic = Named(new DataImage(parent), "PicImage");
//   pic->SetStretch(true);
//   pic->SetFramed(true);
//   pic->Binding().Bind(Datamodule1->Type3Source, "Pic");
#pragma once

#include <QByteArray>

#include "ui/controls/field_control.h"
#include "ui/picture/picture_box.h"

class DataImage : public FieldControl<PictureBox> {
 public:
  explicit DataImage(QWidget* parent = nullptr);

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

 private:
  void Load();
  void Store();
  // Shows bytes as the field's new value and writes it.
  void Change(const QByteArray& bytes);

  QByteArray bytes_;  // the value shown: the field's, or the change to write
};
