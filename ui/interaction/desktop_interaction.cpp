/*
 * The message box, preview and print calls parent their window to whichever one is active at that
 * moment and return only when the user has finished with it. The three box calls share RunBox,
 * whose result only AskYesNo reads. StartProgress differs: it hands its dialog to the caller, who
 * decides by ownership how long it lives.
 */
#include "ui/interaction/desktop_interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QUrl>

#include "ui/interaction/document_printing.h"
#include "ui/interaction/message_box.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/preview_window.h"
#include "ui/interaction/progress_dialog.h"

namespace {

int RunBox(MessageKind kind, const QString& title, const QString& text) {
  auto box = MakeMessageBox(kind, title, text, QApplication::activeWindow());
  return box->exec();
}

}  // namespace

void DesktopInteraction::ShowError(const QString& title, const QString& text) {
  RunBox(MessageKind::Error, title, text);
}

bool DesktopInteraction::AskYesNo(const QString& title, const QString& question) {
  // Escape and the close box answer No as well, because Qt takes the single button with the No
  // role as the escape button.
  return RunBox(MessageKind::Question, title, question) == QMessageBox::Yes;
}

void DesktopInteraction::ShowInformation(const QString& title, const QString& text) {
  RunBox(MessageKind::Information, title, text);
}

// Rejected is 0, the same number as mrNone, so a dialog ended with done(0) also returns mrCancel
// (2). Other results pass unchanged: Accepted is 1, which equals mrOk.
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
  PreviewWindow preview(document, QApplication::activeWindow());
  preview.exec();
}

void DesktopInteraction::Print(PrintableDocument& document) {
  PrintWithDialog(document, QApplication::activeWindow());
}

std::unique_ptr<ProgressRun> DesktopInteraction::StartProgress(const QString& title,
                                                               const QString& text) {
  return std::make_unique<ProgressDialog>(title, text, QApplication::activeWindow());
}
