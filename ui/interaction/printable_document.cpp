/*
 * Takes a document through layout and painting one page at a time. RenderDocument lays out the
 * pages before the next one, checks whether the document has ended, reports progress and then
 * paints, so a long document need not be laid out beforehand. LayOutAllPages finishes the layout
 * first, in steps the progress object can stop.
 */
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

void PaintPageAtScale(PrintableDocument& document, int index, QPainter& painter, QSizeF dots_per_inch,
                      PageOrigin origin) {
  painter.save();
  if (origin == PageOrigin::Sheet) {
    const QRectF inside = document.PageLayout().paintRect(QPageLayout::Inch);
    // Done before the scale, so the margin counts in device dots: half an inch at 300 dpi moves
    // the origin by 150 dots, while the scale becomes 300 / 96 = 3.125.
    painter.translate(inside.left() * dots_per_inch.width(), inside.top() * dots_per_inch.height());
  }
  painter.scale(dots_per_inch.width() / kDesignDpi, dots_per_inch.height() / kDesignDpi);
  document.PaintPage(index, painter);
  painter.restore();
}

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
  if (first < 1) first = 1;
  QPainter painter(&device);
  if (!painter.isActive()) {
    throw Exception("Cannot print \"" + document.Title().toStdString() + "\"");
  }
  const QSizeF dots_per_inch(device.logicalDpiX(), device.logicalDpiY());
  int done = 0;
  for (int page = first; last < 1 || page <= last; ++page) {
    // The pages before this one are known; a document that knows them all
    // tells whether this one is there. Drawing a page lays it out.
    const int known = document.LayOutPages(page - 1);
    const bool all = document.AllPagesKnown();
    if (all && page > std::max(1, known)) break;
    // While pages are still unknown, end is 0 and so is the reported total. After that the range
    // is cut to the document: pages 2 to 9 of a 5-page document give end 5 and a total of 4.
    const int end = all ? (last < 1 ? std::max(1, known) : std::min(last, std::max(1, known))) : 0;
    if (progress != nullptr && !progress->Advance(done, end > 0 ? end - first + 1 : 0)) {
      // A printer's job goes unprinted; a file is the caller's to drop.
      if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
      return false;
    }
    // Beginning the painter has already opened the first page; a call there too would put a blank
    // one in front.
    if (page > first) device.newPage();
    PaintPageAtScale(document, page - 1, painter, dots_per_inch, PageOrigin::PrintableArea);
    ++done;
  }
  // The answer is ignored because the pages are already drawn.
  if (progress != nullptr) (void)progress->Advance(done, done);
  return true;
}
