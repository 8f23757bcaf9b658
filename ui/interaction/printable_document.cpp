#include "ui/interaction/printable_document.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "platform/exceptions.h"
#include "ui/interaction/progress_run.h"

namespace {

// Pages laid out between two reports to the progress display.
constexpr int kLayoutStep = 25;

}  // namespace

PrintableDocument::~PrintableDocument() = default;

int PrintableDocument::LayOutPages(int) { return PageCount(); }

bool PrintableDocument::AllPagesKnown() const { return true; }

ProgressRun::~ProgressRun() = default;

bool LayOutAllPages(PrintableDocument& document, ProgressRun* progress) {
  int known = document.LayOutPages(1);
  while (!document.AllPagesKnown()) {
    if (progress != nullptr && !progress->Advance(known, 0)) return false;
    known = document.LayOutPages(known + kLayoutStep);
  }
  return true;
}

bool RenderDocument(PrintableDocument& document, QPagedPaintDevice& device, int first, int last,
                    ProgressRun* progress) {
  if (!LayOutAllPages(document, progress)) return false;
  const int count = std::max(1, document.PageCount());
  if (first < 1) first = 1;
  if (last < 1 || last > count) last = count;
  QPainter painter(&device);
  if (!painter.isActive()) {
    throw Exception("Cannot print \"" + document.Title().toStdString() + "\"");
  }
  const qreal scale = device.logicalDpiX() / 96.0;
  for (int page = first; page <= last; ++page) {
    if (progress != nullptr && !progress->Advance(page - first, last - first + 1)) {
      // A printer's job goes unprinted; a file is the caller's to drop.
      if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
      return false;
    }
    if (page > first) device.newPage();
    painter.save();
    painter.scale(scale, device.logicalDpiY() / 96.0);
    document.PaintPage(page - 1, painter);
    painter.restore();
  }
  if (progress != nullptr) (void)progress->Advance(last - first + 1, last - first + 1);
  return true;
}
