/*
 * Sizes a window before centring it, because the centring reads the size just set.
 */
#include "ui/widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PlaceCentred(QWidget* window, int width, int height) {
  window->resize(width, height);
  CentreOnScreen(window);
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The area's origin counts: on a screen starting at x 1920 and 1920 wide, an 800-wide frame
  // lands at 2480.
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  // move() places a top-level window's frame.
  window->move(area.left() + (area.width() - outer.width()) / 2,
               area.top() + (area.height() - outer.height()) / 2);
}
