/*
 * Takes a document through three stages: laying out its pages, letting the user choose printer and
 * range, and rendering the chosen pages. Layout comes first because PreparePrinter takes the
 * dialog's page range from the page count. A cancel at any stage returns false before a file takes
 * the chosen name.
 */
#include "ui/interaction/document_printing.h"

#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <optional>

#include "ui/interaction/interaction.h"
#include "ui/interaction/pending_file.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"

namespace {

bool FileNameCannotHold(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7F ||
         QStringLiteral("/\\:*?\"<>|").contains(c);
}

// The folder of a suggested file: the current one when it lies in the home
// folder, else the home folder.
QString SuggestionFolder() {
  const QString home = QDir::homePath();
  const QString current = QDir::currentPath();
  // The added slash keeps a sibling folder from matching: with home /home/a, the folder /home/ab
  // does not count as inside it.
  return current == home || current.startsWith(home + '/') ? current : home;
}

}  // namespace

QString SuggestedPdfName(const QString& title) {
  if (title.isEmpty()) return QStringLiteral("print.pdf");
  QString name = title;
  // Characters are replaced one for one, so "Plan 3/4: pool" becomes "Plan 3-4- pool.pdf".
  std::replace_if(name.begin(), name.end(), FileNameCannotHold, QLatin1Char('-'));
  return name + QStringLiteral(".pdf");
}

void PreparePrinter(QPrinter& printer, PrintableDocument& document) {
  printer.setDocName(document.Title());
  printer.setPageLayout(document.PageLayout());
  // A range of 1 to 0 would be invalid, so a document with no pages gets 1 to 1.
  printer.setFromTo(1, std::max(1, document.PageCount()));
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, PrintableDocument& document,
                                              QWidget* parent) {
  PreparePrinter(printer, document);
  auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
  dialog->setWindowTitle(document.Title());
  // The dialog's own suggestion is the title as it stands, which may not
  // name a file.
  if (printer.outputFileName().isEmpty()) {
    // The line edit belongs to Qt's own dialog and is found by object name. Where no child has
    // that name, Qt's suggestion stays.
    if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
      file->setText(QDir(SuggestionFolder()).filePath(SuggestedPdfName(document.Title())));
    }
  }
  return dialog;
}

bool PrintWithDialog(PrintableDocument& document, QWidget* parent) {
  {
    // The inner scope ends the progress run before the print dialog opens.
    const std::unique_ptr<ProgressRun> progress =
        CurrentInteraction().StartProgress(document.Title(), QStringLiteral("Preparing the pages"));
    if (!LayOutAllPages(document, progress.get())) return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  const std::unique_ptr<QPrintDialog> dialog = MakePrintDialog(printer, document, parent);
  if (dialog->exec() != QDialog::Accepted) return false;

  std::optional<PendingFile> file;
  // The chosen name has to be read before the printer is redirected to the temporary path. It is
  // empty when the output goes to a real printer, and then no PendingFile is made.
  const QString target = printer.outputFileName();
  if (!target.isEmpty()) {
    file.emplace(target);
    printer.setOutputFileName(file->Path());
  }
  bool printed = false;
  {
    const std::unique_ptr<ProgressRun> progress =
        CurrentInteraction().StartProgress(document.Title(), QStringLiteral("Printing"));
    // When the user prints all pages, Qt reports 0 and 0, the same pair WriteDocumentPdf passes
    // for the whole document.
    printed = RenderDocument(document, printer, printer.fromPage(), printer.toPage(), progress.get());
  }
  // Leaving without Commit lets the destructor of file remove the temporary output.
  if (!printed) return false;
  if (file) file->Commit();  // the printer closed it at its last page
  return true;
}
