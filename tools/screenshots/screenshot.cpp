#include "tools/screenshots/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <stdexcept>

void SaveScreenshot(QWidget& widget, const QString& path) {
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  const QPixmap shot = widget.grab();
  if (shot.isNull() || !shot.save(path, "PNG")) {
    throw std::runtime_error("cannot save the screenshot " + path.toStdString());
  }
}
