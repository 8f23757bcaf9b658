/*
 * Adds a picture field and its clipboard buttons to the common edit frame. AddPicture makes the
 * control and connects the buttons; the click handlers only pass the request on to that control,
 * so AddPicture must have run before any of them is called.
 */
#include "app/dialogs/picture_edit_dialog.h"

#include <QPushButton>

#include "app/views/field_stack.h"
#include "ui/controls/data_image.h"
#include "ui/guard/message_guard.h"
#include "ui/widgets/named.h"

void PictureEditDialog::CopyButClick() { picture_->CopyToClipboard(); }

void PictureEditDialog::CutButClick() { picture_->CutToClipboard(); }

void PictureEditDialog::PasteButClick() { picture_->PasteFromClipboard(); }

void PictureEditDialog::AddPicture(TDataSource* source, const char* field, QRect place,
                                   QPoint buttons) {
  // The cast is unchecked and relies on FieldKind::Picture producing a DataImage.
  picture_ = static_cast<DataImage*>(
      MakeFieldControl(Client(), {"", field, FieldKind::Picture}, source));
  picture_->setObjectName(QString::fromLatin1(field));
  picture_->setGeometry(place);
  struct Button {
    const char* name;
    const char* caption;
    void (PictureEditDialog::*handler)();
  };
  int x = buttons.x();
  for (const Button& button : {Button{"CopyBut", "Copy", &PictureEditDialog::CopyButClick},
                               Button{"CutBut", "Cut", &PictureEditDialog::CutButClick},
                               Button{"PasteBut", "Paste", &PictureEditDialog::PasteButClick}}) {
    auto* push = Placed(new QPushButton(QString::fromLatin1(button.caption), Client()),
                        QString::fromLatin1(button.name), x, buttons.y(), 65, 25);
    // The handler is copied into the lambda because button refers to an element of a temporary
    // list that is gone after the loop.
    connect(push, &QPushButton::clicked, this,
            Guarded([this, handler = button.handler] { (this->*handler)(); }));
    // Buttons are 65 wide, so a step of 70 leaves gaps of 5: starting at 286 they stand at 286,
    // 356 and 426.
    x += 70;
  }
}
