#include "ui/report/page_image.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/interaction/printable_document.h"

QImage PageImage(PrintableDocument& document, int index, int dpi) {
  dpi = std::clamp(dpi, 24, 600);
  const QPageLayout layout = document.PageLayout();
  const QRectF sheet = layout.fullRect(QPageLayout::Inch);
  const QRectF inside = layout.paintRect(QPageLayout::Inch);
  QImage image(static_cast<int>(std::lround(sheet.width() * dpi)),
               static_cast<int>(std::lround(sheet.height() * dpi)), QImage::Format_RGB32);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(inside.left() * dpi, inside.top() * dpi);
  painter.scale(dpi / 96.0, dpi / 96.0);
  document.PaintPage(index, painter);
  return image;
}
