#include "ui/interaction/pdf_output.h"

#include <QPdfWriter>

#include "ui/interaction/printable_document.h"

void WriteDocumentPdf(PrintableDocument& document, const QString& path) {
  QPdfWriter writer(path);
  writer.setTitle(document.Title());
  writer.setCreator(QStringLiteral("Zelvo Care & Maintenance Software"));
  writer.setPageLayout(document.PageLayout());
  RenderDocument(document, writer);
}
