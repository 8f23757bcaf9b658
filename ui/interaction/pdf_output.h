// Writing a printable document into a PDF file.
#pragma once

#include <QString>

class PrintableDocument;

// Writes every page of document into the PDF file path, the document's title
// as the PDF's title. Throws Exception when the file cannot be written.
void WriteDocumentPdf(PrintableDocument& document, const QString& path);
