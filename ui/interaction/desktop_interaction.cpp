#include "ui/interaction/desktop_interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>

#include "ui/interaction/message_box.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/printable_document.h"

namespace {

int RunBox(MessageKind kind, const QString& title, const QString& text) {
  auto box = MakeMessageBox(kind, title, text, QApplication::activeWindow());
  return box->exec();
}

void PreparePrinter(QPrinter& printer, PrintableDocument& document) {
  printer.setDocName(document.Title());
  printer.setPageLayout(document.PageLayout());
  printer.setFromTo(1, std::max(1, document.PageCount()));
}

}  // namespace

void DesktopInteraction::ShowError(const QString& title, const QString& text) {
  RunBox(MessageKind::Error, title, text);
}

bool DesktopInteraction::AskYesNo(const QString& title, const QString& question) {
  return RunBox(MessageKind::Question, title, question) == QMessageBox::Yes;
}

void DesktopInteraction::ShowInformation(const QString& title, const QString& text) {
  RunBox(MessageKind::Information, title, text);
}

int DesktopInteraction::RunModal(QDialog& dialog) {
  dialog.setResult(mrNone);
  const int result = dialog.exec();
  // A close box or Escape rejects the dialog: that is a cancel.
  return result == QDialog::Rejected ? int{mrCancel} : result;
}

void DesktopInteraction::OpenWebAddress(const QString& address) {
  QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void DesktopInteraction::Preview(PrintableDocument& document) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer, document);
  QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
  preview.setWindowTitle(document.Title());
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&document](QPrinter* target) {
                     RenderDocument(document, *target, target->fromPage(), target->toPage());
                   });
  preview.exec();
}

void DesktopInteraction::Print(PrintableDocument& document) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer, document);
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setWindowTitle(document.Title());
  if (dialog.exec() != QDialog::Accepted) return;
  RenderDocument(document, printer, printer.fromPage(), printer.toPage());
}
