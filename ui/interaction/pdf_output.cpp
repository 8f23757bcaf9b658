/*
 * Renders a document into a PDF through a PendingFile, which is committed only after the writer's
 * scope has ended.
 */
#include "ui/interaction/pdf_output.h"

#include <QPdfWriter>


#include "ui/interaction/pending_file.h"
#include "ui/interaction/printable_document.h"

bool WriteDocumentPdf(PrintableDocument& document, const QString& path, ProgressRun* progress) {
  PendingFile file(path);
  {
    QPdfWriter writer(file.Path());
    writer.setTitle(document.Title());
    writer.setCreator(QStringLiteral("Zelvo Care & Maintenance Software"));
    writer.setPageLayout(document.PageLayout());
    // A range of 0 to 0 asks for every page. Returning here skips Commit, so the temporary file is
    // removed.
    if (!RenderDocument(document, writer, 0, 0, progress)) return false;
  }  // the writer closes the file
  file.Commit();
  return true;
}
