#include "tools/screenshots/screenshot.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

namespace {

// The longest wait for the window system to show a window.
constexpr int kExposureWaitMilliseconds = 5000;

// Processes events until widget's window is on the screen and every
// pending event has been handled, then until the window system has drawn.
QPixmap GrabFromScreen(QWidget& widget) {
  QWidget* window = widget.window();
  window->raise();
  window->activateWindow();
  QEventLoop waiting;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &waiting, &QEventLoop::quit);
  deadline.start(kExposureWaitMilliseconds);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
    if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) waiting.quit();
  });
  poll.start(0);
  waiting.exec();
  for (int round = 0; round < 3; ++round) {
    QGuiApplication::sync();
    QApplication::processEvents();
  }
  QScreen* screen = window->screen();
  const QRect frame = window->frameGeometry();
  return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

}  // namespace

void SaveScreenshot(QWidget& widget, const QString& path) {
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  const QPixmap shot =
      QGuiApplication::platformName() == QLatin1String("offscreen") ? widget.grab() : GrabFromScreen(widget);
  if (shot.isNull() || !shot.save(path, "PNG")) {
    throw std::runtime_error("cannot save the screenshot " + path.toStdString());
  }
}
