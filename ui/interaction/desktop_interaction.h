// DesktopInteraction: the program's interaction object. Message boxes and
// modal windows run their own event loops; web addresses go to the desktop's
// URL opener; the preview is our preview window, printing goes through Qt's
// print dialog, and long runs show a progress dialog.
#pragma once

#include "ui/interaction/interaction.h"

class DesktopInteraction : public Interaction {
 public:
  void ShowError(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& question) override;
  void ShowInformation(const QString& title, const QString& text) override;
  int RunModal(QDialog& dialog) override;
  void OpenWebAddress(const QString& address) override;
  void Preview(PrintableDocument& document) override;
  void Print(PrintableDocument& document) override;
  std::unique_ptr<ProgressRun> StartProgress(const QString& title, const QString& text) override;
};
