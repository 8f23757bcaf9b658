// Printing a document from the desktop: its pages laid out, the print
// dialog, then the pages printed, each step under a progress run of the
// interaction object. Printing to a file writes it under a temporary name
// beside the chosen one, which it takes at the end.
#pragma once

#include <QString>
#include <memory>

class PrintableDocument;
class QPrintDialog;
class QPrinter;
class QWidget;

// The name suggested for printing a document titled title to a file: the
// title with every character that a file name cannot hold (on this system
// or on the keeper's other ones: / \ : * ? " < > | and control characters)
// replaced by "-", then ".pdf"; "print.pdf" for an empty title.
QString SuggestedPdfName(const QString& title);

// Sets printer up for document: the print job's name (the title as it
// stands), the page layout and the page range 1 .. its page count.
void PreparePrinter(QPrinter& printer, PrintableDocument& document);

// The print dialog on printer (prepared for document), titled with the
// document's title. "Print to File" suggests SuggestedPdfName in the
// current folder when that lies in the home folder, else in the home folder.
// parent may be null.
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, PrintableDocument& document,
                                              QWidget* parent);

// Prints document through the print dialog. Answers true when it was
// printed, false when the keeper cancelled (nothing was printed, no file
// left under the chosen name). Throws Exception when the printer or file
// cannot be written.
bool PrintWithDialog(PrintableDocument& document, QWidget* parent);
