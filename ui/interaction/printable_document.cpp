#include "ui/interaction/printable_document.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

#include "platform/exceptions.h"

PrintableDocument::~PrintableDocument() = default;

void RenderDocument(PrintableDocument& document, QPagedPaintDevice& device, int first, int last) {
  const int count = std::max(1, document.PageCount());
  if (first < 1) first = 1;
  if (last < 1 || last > count) last = count;
  QPainter painter(&device);
  if (!painter.isActive()) {
    throw Exception("Cannot print \"" + document.Title().toStdString() + "\"");
  }
  const qreal scale = device.logicalDpiX() / 96.0;
  for (int page = first; page <= last; ++page) {
    if (page > first) device.newPage();
    painter.save();
    painter.scale(scale, device.logicalDpiY() / 96.0);
    document.PaintPage(page - 1, painter);
    painter.restore();
  }
}
