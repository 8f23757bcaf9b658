// TSplashForm: the borderless window shown while the program opens its
// data: the title picture on a silver panel and, once the tables are being
// opened, the caption "Opening Databases". The picture is read from the
// current directory's "pics", once each time the window is shown.
#pragma once

#include <QString>
#include <QWidget>

class QEventLoop;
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
  // Shows LoadingLabel and paints the window (the first step of opening the
  // tables). The window system shows a new window when it is ready, and a
  // paint before that is lost; so events are processed until the window is
  // on the screen with the label drawn (or, should the window system never
  // show it, for at most a few seconds): the pauses after it show the
  // picture and "Opening Databases".
  void ShowLoading();
  // The pause between the opening steps: a repaint, then a sleep of
  // PauseMilliseconds() (150 by default; tests set 0).
  void Pause();
  void SetPauseMilliseconds(int milliseconds);
  int PauseMilliseconds() const { return pause_milliseconds_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the window is on the screen with the label drawn since shown.
  bool LoadingDrawn() const;

  // Children of this window (Qt parents own them).
  PictureBox* pic_image_;
  QLabel* loading_label_;
  int pause_milliseconds_ = 150;
  bool loading_painted_ = false;  // the label has been painted since shown
  QEventLoop* drawing_ = nullptr;  // the wait of ShowLoading, while it runs
};
