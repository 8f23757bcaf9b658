#include "ui/report/report_painter.h"

#include <QPainter>
#include <QPen>

#include "ui/report/band_content.h"

void PaintReportPage(const ReportPage& page, QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(QPen(Qt::black, 1));
  for (const PlacedLine& line : page.lines) {
    painter.drawLine(QPointF(line.x1, line.y), QPointF(line.x2, line.y));
  }
  for (const PlacedPicture& picture : page.pictures) {
    if (picture.image.isNull()) continue;
    if (picture.stretched) {
      painter.drawImage(picture.rect, picture.image);
    } else {
      const QSizeF shown = picture.rect.size().boundedTo(picture.image.size());
      painter.drawImage(QRectF(picture.rect.topLeft(), shown), picture.image,
                        QRectF(QPointF(0, 0), shown));
    }
  }
  for (const PlacedText& text : page.texts) {
    painter.setFont(DrawnReportFont(text.font));
    // Not clipped: a text wider than its box runs on, as the design shows it.
    const QRectF box(text.position, QSizeF(100000, text.height));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text.text);
  }
  painter.restore();
}
