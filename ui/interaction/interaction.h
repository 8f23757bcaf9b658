// Interaction: the one replaceable object through which everything that
// blocks or leaves the process goes: message boxes, modal windows, web
// addresses, print preview and printing. The program installs the desktop
// version; tests install the scripted one, so nothing ever waits for a person.
#pragma once

#include <QString>
#include <memory>

class QDialog;
class PrintableDocument;
class ProgressRun;

class Interaction {
 public:
  virtual ~Interaction();

  // An error box with an OK button. The text is shown as it stands.
  virtual void ShowError(const QString& title, const QString& text) = 0;
  // A confirmation box with Yes and No; true for Yes. A doubled ampersand in
  // question shows as one ("Care && Maintenance" reads "Care & Maintenance").
  virtual bool AskYesNo(const QString& title, const QString& question) = 0;
  // An information box with an OK button. The text is shown as it stands.
  virtual void ShowInformation(const QString& title, const QString& text) = 0;
  // Runs dialog modally and returns its modal result (ModalResult).
  virtual int RunModal(QDialog& dialog) = 0;
  // Opens a web address in the desktop's browser; never reports a failure.
  virtual void OpenWebAddress(const QString& address) = 0;
  // Shows the document in a print preview (which can print it) and returns
  // when the preview is closed.
  virtual void Preview(PrintableDocument& document) = 0;
  // Prints the document.
  virtual void Print(PrintableDocument& document) = 0;
  // Starts showing the progress of a long run titled title, with text
  // saying what it does and a Cancel button. The display appears only once
  // the run has lasted more than a moment, and goes with the returned object.
  virtual std::unique_ptr<ProgressRun> StartProgress(const QString& title,
                                                     const QString& text) = 0;
};

// The installed interaction object.
// Requires: one is installed (the process stops with a message otherwise).
Interaction& CurrentInteraction();

// Installs interaction for its own lifetime and puts back the one before.
// interaction is not owned and must outlive this object.
class ScopedInteraction {
 public:
  explicit ScopedInteraction(Interaction& interaction);
  ~ScopedInteraction();
  ScopedInteraction(const ScopedInteraction&) = delete;
  ScopedInteraction& operator=(const ScopedInteraction&) = delete;

 private:
  Interaction* previous_;  // not owned
};

// The text a confirmation box shows: every "&&" becomes "&".
QString QuestionText(const QString& question);
