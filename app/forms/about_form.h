// TAboutForm: the about box. The program's title picture on a raised panel,
// its version, two caption lines and an OK button (ExitBut) that closes the
// box with mrOk. The picture is read from the folder in the hidden
// DirectoryLabel (the directory that was current at start-up), once each
// time the box is shown: activating it again reads nothing.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class PictureBox;

class TAboutForm : public QDialog {
 public:
  // A box of 339 x 464 client pixels, centred on the screen. owner (may be
  // null) owns it in Qt's sense; the creator frees it when it closes.
  explicit TAboutForm(QWidget* owner);

  // DirectoryLabel: the folder whose "pics" holds the title picture.
  void SetDirectory(const QString& directory);
  QString Directory() const;

  // Loads DirectoryLabel + "/pics/zelvotitle2.jpg" into PicImage. Throws
  // EPictureError naming the file when it cannot be read; the box then
  // stays without its picture.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Children of this box (Qt parents own them).
  PictureBox* pic_image_;
  QLabel* directory_label_;
};
