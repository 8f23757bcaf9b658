/*
 * Builds the splash window and holds the caller until its caption has really been drawn.
 * ShowLoading shows the label and, if need be, runs a local event loop; eventFilter watches the
 * label's paint events and ends that loop through the shared drawing_ pointer. Pause then blocks
 * the thread between steps, relying on the picture already being on the screen.
 */
#include "app/forms/splash_form.h"

#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/forms/background.h"
#include "ui/guard/message_guard.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/align.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/named.h"
#include "ui/widgets/window_placement.h"

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashForm"));
  setFont(DefaultFormFont());
  auto* panel = Named(new QFrame(this), QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PaintBackground(panel, Silver());
  SetAlign(panel, Align::Client);
  Placed(new Bevel(panel), QStringLiteral("Bevel1"), 4, 4, 261, 300);
  pic_image_ = Placed(new PictureBox(panel), QStringLiteral("PicImage"), 8, 7, 255, 295);
  pic_image_->SetAutoSize(true);
  pic_image_->SetCenter(true);
  pic_image_->SetTransparent(true);
  loading_label_ = Named(new QLabel(QStringLiteral("Opening Databases"), panel),
                         QStringLiteral("LoadingLabel"));
  loading_label_->setTextFormat(Qt::PlainText);
  loading_label_->setFont(FormFont(QStringLiteral("Times New Roman"), 16, fsBold));
  loading_label_->move(84, 266);
  // Measured after the font is set, since the size depends on the 16-point bold text.
  loading_label_->adjustSize();
  loading_label_->hide();
  loading_label_->installEventFilter(this);
  PlaceCentred(this, 269, 308);
}

void TSplashForm::FormActivate() {
  pic_image_->LoadFromFile(QDir::currentPath() + QStringLiteral("/pics/zelvotitle2.jpg"));
}

namespace {

// The longest wait for the window system to show the splash.
constexpr int kDrawingWaitMilliseconds = 5000;

}  // namespace

void TSplashForm::ShowLoading() {
  // Cleared first, so that a paint from an earlier call does not count for this one.
  loading_painted_ = false;
  loading_label_->show();
  repaint();
  // A hidden window would never be exposed and would use up the whole wait; and the repaint above
  // may already have drawn the label.
  if (!isVisible() || LoadingDrawn()) return;
  QEventLoop drawing;
  QTimer::singleShot(kDrawingWaitMilliseconds, &drawing, &QEventLoop::quit);
  drawing_ = &drawing;
  drawing.exec();
  // The loop is a local object, so a later paint must not find a pointer to it.
  drawing_ = nullptr;
  // The drawing reaches the screen before the pauses begin.
  QGuiApplication::sync();
}

bool TSplashForm::LoadingDrawn() const {
  // windowHandle() is null until the native window has been created.
  return loading_painted_ && windowHandle() != nullptr && windowHandle()->isExposed();
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == loading_label_ && event->type() == QEvent::Paint) {
    loading_painted_ = true;
    // The wait ends once this paint is done.
    if (drawing_ != nullptr && LoadingDrawn()) drawing_->quit();
  }
  // The event is passed on, so the label still paints itself; quit() only makes the loop return
  // after the current event.
  return QWidget::eventFilter(watched, event);
}

void TSplashForm::Pause() {
  repaint();
  // The sleep blocks the GUI thread and no events are handled meanwhile, hence the repaint before
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(pause_milliseconds_));
}

void TSplashForm::SetPauseMilliseconds(int milliseconds) {
  pause_milliseconds_ = std::max(0, milliseconds);
}

void TSplashForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window, and do not reload the picture.
  if (!event->spontaneous()) RunGuarded(nullptr, [this] { FormActivate(); });
}
