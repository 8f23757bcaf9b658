#include "ui/report/report_painter.h"

#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "ui/interaction/printable_document.h"
#include "ui/picture/picture_file.h"
#include "ui/report/band_content.h"

namespace {

// Pictures print no finer than this (in dots per inch): the size of a PDF
// stays that of its pictures, not of the writer's resolution.
constexpr qreal kFinestPictureDpi = 300;

// The size in pixels a picture is drawn at over rect: the device's, at most
// kFinestPictureDpi.
QSize DrawnSize(const QPainter& painter, const QRectF& rect) {
  const QRectF device = painter.deviceTransform().mapRect(rect);
  const qreal finest = kFinestPictureDpi / kDesignDpi;
  const qreal width = std::min(device.width(), rect.width() * finest);
  const qreal height = std::min(device.height(), rect.height() * finest);
  return QSize(std::max(1, static_cast<int>(std::ceil(width))),
               std::max(1, static_cast<int>(std::ceil(height))));
}

void PaintPicture(const PlacedPicture& picture, QPainter& painter) {
  if (picture.bytes.isEmpty()) return;
  if (picture.stretched) {
    const QImage image = DecodePictureToFit(picture.bytes, DrawnSize(painter, picture.rect));
    if (!image.isNull()) painter.drawImage(picture.rect, image);
    return;
  }
  const QImage image = DecodePictureOrNone(picture.bytes);
  if (image.isNull()) return;
  const QSizeF shown = picture.rect.size().boundedTo(image.size());
  painter.drawImage(QRectF(picture.rect.topLeft(), shown), image, QRectF(QPointF(0, 0), shown));
}

// The characters of text that begin left of width in font, as the
// painter's device lays them out: what a box that wide shows, the last one
// perhaps in part. The rest is not drawn at all, so that no hidden text
// reaches a PDF's text.
QString ShownPart(const QString& text, const QFont& font, QPaintDevice* device, qreal width) {
  QTextLayout layout(text, font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid() || line.naturalTextWidth() <= width) return text;
  int end = 0;
  for (int at = 0; at < text.size() && line.cursorToX(at) < width;) {
    at = layout.nextCursorPosition(at);
    end = at;
  }
  return text.left(end);
}

}  // namespace

void PaintReportPage(const ReportPage& page, QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(QPen(Qt::black, 1));
  for (const PlacedLine& line : page.lines) {
    painter.drawLine(QPointF(line.x1, line.y), QPointF(line.x2, line.y));
  }
  for (const PlacedPicture& picture : page.pictures) PaintPicture(picture, painter);
  for (const PlacedText& text : page.texts) {
    painter.setFont(DrawnReportFont(text.font));
    // A text with a width is cut off at its box's edge; the fixed texts run
    // on as the design shows them.
    const bool cut = text.width > 0;
    const qreal width = cut ? text.width : 100000;
    const QString shown = cut ? ShownPart(text.text, painter.font(), painter.device(), width) : text.text;
    painter.drawText(QRectF(text.position, QSizeF(width, text.height)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
  }
  painter.restore();
}
