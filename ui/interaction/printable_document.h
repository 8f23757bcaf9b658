// PrintableDocument: something the interaction object can preview and print,
// page by page (the listings and the enlarged chart implement it).
//
// A document paints in pixels of 96 per inch, with the origin at the top-left
// corner of the printable area of its page layout (inside the margins).
#pragma once

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

class PrintableDocument {
 public:
  virtual ~PrintableDocument();

  // The name of the print job and of the preview window.
  virtual QString Title() const = 0;
  // Paper size, orientation and margins.
  virtual QPageLayout PageLayout() const = 0;
  // Number of pages (at least 1); may lay the document out.
  virtual int PageCount() = 0;
  // Paints page index (0-based) onto painter, set up as described above.
  // Requires: 0 <= index < PageCount().
  virtual void PaintPage(int index, QPainter& painter) = 0;
};

// Renders pages first..last (1-based, inclusive; 0 for the first or the last
// page) of document onto device, the painter scaled to 96 pixels per inch.
// Throws Exception when the device cannot be painted on.
// Requires: the device's page layout is set (normally document.PageLayout()).
void RenderDocument(PrintableDocument& document, QPagedPaintDevice& device, int first = 0,
                    int last = 0);
