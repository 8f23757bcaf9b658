// Helpers of the tests on a real display (tests/<folder>/on_x): waiting for
// the window system, and reading back what the screen shows. Every wait
// processes events until what it waits for has happened; none counts time.
// Header-only.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace testing_support {

// Processes events until widget's window is on the screen (exposed).
inline void WaitUntilExposed(QWidget& widget) {
  QWidget* window = widget.window();
  while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Counts the paint events a widget receives, from construction on.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
  ~PaintCount() override { widget_.removeEventFilter(this); }
  int Count() const { return count_; }
  // Processes events until the widget has been painted more than count times.
  void WaitBeyond(int count) {
    while (count_ <= count) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  QWidget& widget_;
  int count_ = 0;
};

// The pixels the screen shows where widget is, once the window system has
// drawn everything asked of it so far.
inline QImage ScreenPixels(QWidget& widget) {
  // The round trip brings every event the server had for us (a move by the
  // window manager among them); handling them puts the window where it is.
  QGuiApplication::sync();
  QApplication::processEvents();
  const QRect on_screen(widget.mapToGlobal(QPoint(0, 0)), widget.size());
  return widget.screen()
      ->grabWindow(0, on_screen.x(), on_screen.y(), on_screen.width(), on_screen.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The pixels the screen shows where widget is meant to be, without
// handling a single event first (the program is busy; nothing is
// repainted). The grab is a round trip to the server, which has drawn
// everything sent before it; QGuiApplication::sync() would handle events.
inline QImage ScreenPixelsWhileBusy(QWidget& widget) {
  const QRect on_screen(widget.mapToGlobal(QPoint(0, 0)), widget.size());
  return widget.screen()
      ->grabWindow(0, on_screen.x(), on_screen.y(), on_screen.width(), on_screen.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// widget drawn afresh into an image (nothing of earlier paints left in it).
inline QImage FreshPixels(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels of a and b that differ by more than tolerance in a colour channel;
// every pixel when the sizes differ.
inline int DifferingPixels(const QImage& a, const QImage& b, int tolerance = 48) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance) {
        ++differing;
      }
    }
  }
  return differing;
}

}  // namespace testing_support
