// Writing a printable document into a PDF file.
#pragma once

#include <QString>

class PrintableDocument;
class ProgressRun;

// Writes every page of document into the PDF file path, the document's title
// as the PDF's title, telling progress (may be null) of each page. The file
// is written beside path under a temporary name and takes path's name at
// the end: answers false when the keeper cancelled, and then nothing is left
// under path (an existing file there stays as it was). Throws Exception when
// the file cannot be written.
bool WriteDocumentPdf(PrintableDocument& document, const QString& path,
                      ProgressRun* progress = nullptr);
