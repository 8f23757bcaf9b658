/*
 * Renders one page on a white image of the whole sheet, sized from the page layout in inches times
 * dpi.
 */
#include "ui/report/page_image.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/interaction/printable_document.h"

QImage PageImage(PrintableDocument& document, int index, int dpi) {
  dpi = std::clamp(dpi, 24, 600);
  const QPageLayout layout = document.PageLayout();
  const QRectF sheet = layout.fullRect(QPageLayout::Inch);
  QImage image(static_cast<int>(std::lround(sheet.width() * dpi)),
               static_cast<int>(std::lround(sheet.height() * dpi)), QImage::Format_RGB32);
  // An inch is 0.0254 m, so 96 dpi is stored as 3780 dots per metre.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  // A new QImage holds uninitialized pixels, so the fill must precede painting.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PaintPageAtScale(document, index, painter, QSizeF(dpi, dpi), PageOrigin::Sheet);
  return image;
}
