// TSplashForm: the borderless window shown while the program opens its
// data: the title picture on a silver panel and, once the tables are being
// opened, the caption "Opening Databases". The picture is read from the
// current directory's "pics", once each time the window is shown.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class PictureBox;

class TSplashForm : public QWidget {
 public:
  // A window of 269 x 308 pixels without frame or border icons, centred on
  // the screen. parent may be null.
  explicit TSplashForm(QWidget* parent = nullptr);

  // Loads the current directory's "pics/zelvotitle2.jpg" into PicImage.
  // Throws EPictureError naming the file when it cannot be read; the window
  // then stays without its picture.
  void FormActivate();
  // Shows LoadingLabel and paints the window at once (the first step of
  // opening the tables).
  void ShowLoading();
  // The pause between the opening steps: a repaint, then a sleep of
  // PauseMilliseconds() (150 by default; tests set 0).
  void Pause();
  void SetPauseMilliseconds(int milliseconds);
  int PauseMilliseconds() const { return pause_milliseconds_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Children of this window (Qt parents own them).
  PictureBox* pic_image_;
  QLabel* loading_label_;
  int pause_milliseconds_ = 150;
};
