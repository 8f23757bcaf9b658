// PrintableDocument: something the interaction object can preview and print,
// page by page (the listings and the enlarged chart implement it).
//
// A document paints in design pixels (kDesignDpi per inch), with the origin
// at the top-left corner of the printable area of its page layout (inside
// the margins). A long document may lay its pages out as they are asked for.
#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class ProgressRun;
class QPagedPaintDevice;
class QPainter;

// Design pixels per inch: the unit of documents, reports and their layouts.
inline constexpr int kDesignDpi = 96;

class PrintableDocument {
 public:
  virtual ~PrintableDocument();

  // The name of the print job and of the preview window.
  virtual QString Title() const = 0;
  // Paper size, orientation and margins.
  virtual QPageLayout PageLayout() const = 0;
  // Number of pages (at least 1); lays every page out.
  virtual int PageCount() = 0;
  // Lays pages out until count of them are known or every page is; answers
  // how many are known (at least 1 once every page is known). The base lays
  // them all out.
  virtual int LayOutPages(int count);
  // Whether every page is known, so that PageCount lays out no more. The
  // base answers true.
  virtual bool AllPagesKnown() const;
  // Paints page index (0-based) onto painter, set up as described above; a
  // document that lays its pages out as they are asked for lays out page
  // index if it is the next one. Requires: 0 <= index < PageCount().
  virtual void PaintPage(int index, QPainter& painter) = 0;
};

// Where a painter's origin lies on a page: at the sheet's top-left corner
// (a picture of the whole sheet) or at the printable area's (a printer or a
// PDF writer, which leave the margins out themselves).
enum class PageOrigin { Sheet, PrintableArea };

// Paints page index of document with painter at dots_per_inch device dots
// per inch (across, down), its origin where origin says; the painter is
// left as it was. Requires: 0 <= index < document.PageCount().
void PaintPageAtScale(PrintableDocument& document, int index, QPainter& painter, QSizeF dots_per_inch,
                      PageOrigin origin);

// Lays out every page of document, telling progress (may be null) of the
// pages known so far. Answers false when the keeper cancelled first.
bool LayOutAllPages(PrintableDocument& document, ProgressRun* progress);

// Renders pages first..last (1-based, inclusive; 0 for the first or the last
// page) of document onto device at the device's dots per inch,
// telling progress (may be null) of each page (of a total not known until
// the document knows all its pages). The pages are laid out as they are
// drawn. Answers false when the keeper
// cancelled: a printer's job is then aborted; any other device holds part of
// the pages, for the caller to drop.
// Throws Exception when the device cannot be painted on.
// Requires: the device's page layout is set (normally document.PageLayout()).
bool RenderDocument(PrintableDocument& document, QPagedPaintDevice& device, int first = 0,
                    int last = 0, ProgressRun* progress = nullptr);
