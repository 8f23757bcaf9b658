// PrintableDocument: something the interaction object can preview and print,
// page by page (the listings and the enlarged chart implement it).
//
// A document paints in pixels of 96 per inch, with the origin at the top-left
// corner of the printable area of its page layout (inside the margins). A
// long document may lay its pages out as they are asked for.
#pragma once

#include <QPageLayout>
#include <QString>

class ProgressRun;
class QPagedPaintDevice;
class QPainter;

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

// Lays out every page of document, telling progress (may be null) of the
// pages known so far. Answers false when the keeper cancelled first.
bool LayOutAllPages(PrintableDocument& document, ProgressRun* progress);

// Renders pages first..last (1-based, inclusive; 0 for the first or the last
// page) of document onto device, the painter scaled to 96 pixels per inch,
// telling progress (may be null) of each page (of a total not known until
// the document knows all its pages). The pages are laid out as they are
// drawn. Answers false when the keeper
// cancelled: a printer's job is then aborted; any other device holds part of
// the pages, for the caller to drop.
// Throws Exception when the device cannot be painted on.
// Requires: the device's page layout is set (normally document.PageLayout()).
bool RenderDocument(PrintableDocument& document, QPagedPaintDevice& device, int first = 0,
                    int last = 0, ProgressRun* progress = nullptr);
