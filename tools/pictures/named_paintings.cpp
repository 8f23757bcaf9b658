/*
 * Finds a painting function by exact, case-sensitive name and runs it on a fresh canvas; of two
 * equal names the first wins. The gradient helper stands apart from this.
 */
#include "tools/pictures/named_paintings.h"

#include <QPainter>

#include <stdexcept>

QImage PaintNamed(std::span<const NamedPainting> table, const QString& name, QSize size,
                  QImage::Format format) {
  for (const NamedPainting& entry : table) {
    if (name != QLatin1String(entry.name)) continue;
    QImage image(size, format);
    // A new QImage has undefined pixels, so this must precede any painting.
    image.fill(image.hasAlphaChannel() ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    entry.paint(painter);
    return image;
  }
  throw std::invalid_argument("no picture named " + name.toStdString());
}

QLinearGradient TwoTone(QPointF from, QPointF to, const QColor& a, const QColor& b) {
  QLinearGradient gradient(from, to);
  gradient.setColorAt(0, a);
  gradient.setColorAt(1, b);
  return gradient;
}
