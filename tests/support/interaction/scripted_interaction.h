// ScriptedInteraction: the interaction object of tests and of the screenshot
// program. Questions and modal windows take their answers from scripts given
// in advance; every call is recorded; previews and prints are written as PDF
// files into an output folder, under a progress run of this object. A call
// that needs an answer and finds none is reported to the failure reporter
// and answered No / mrCancel: nothing waits. A progress run goes on unless a
// cancel was scripted for it.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/interaction/interaction.h"

class ScriptedInteraction : public Interaction {
 public:
  enum class CallKind { Error, Question, Information, Modal, WebAddress, Preview, Print, Progress };

  struct Call {
    CallKind kind;
    QString title;  // box or window title; the document's title for Preview and Print
    QString text;   // the text shown (QuestionText for questions); the dialog's
                    // objectName for Modal; the address for WebAddress
    QString file;   // the PDF written by Preview and Print ("" when cancelled)
    int result = 0; // 1 for a Yes, the modal result of a Modal call; for
                    // Progress, the steps reported so far (its last Advance)
  };

  // A dialog script gets the dialog, already shown (so its show handlers
  // ran), and returns the dialog's modal result.
  using DialogScript = std::function<int(QDialog& dialog)>;
  // Called with a description of each call that has no answer. It must not
  // wait (tests make it a test failure).
  using FailureReporter = std::function<void(const QString& message)>;

  // output_folder receives the PDF files (it must exist).
  ScriptedInteraction(QString output_folder, FailureReporter reporter);

  // Queues the answer of the next question.
  void AnswerQuestion(bool yes);
  // Queues the script of the next modal run; a non-empty expected_name must
  // be the dialog's objectName, else the run is reported as a failure.
  void ScriptDialog(DialogScript script, QString expected_name = {});
  // A script that returns result without touching the dialog.
  static DialogScript Returning(int result);
  // A script that clicks the dialog's button named button_name and returns
  // the result the click set (mrNone when there is no such button).
  static DialogScript Clicking(const QString& button_name);
  // The keeper cancels the next progress run at its advances-th report.
  void CancelProgressAt(int advances);

  const std::vector<Call>& Calls() const { return calls_; }
  // The calls of one kind, in order.
  std::vector<Call> CallsOf(CallKind kind) const;
  // Answers, scripts and cancels not used yet.
  size_t UnusedAnswers() const { return answers_.size() + scripts_.size() + cancels_.size(); }

  void ShowError(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& question) override;
  void ShowInformation(const QString& title, const QString& text) override;
  int RunModal(QDialog& dialog) override;
  void OpenWebAddress(const QString& address) override;
  void Preview(PrintableDocument& document) override;
  void Print(PrintableDocument& document) override;
  std::unique_ptr<ProgressRun> StartProgress(const QString& title, const QString& text) override;

 private:
  class Progress;
  struct ScriptedDialog {
    DialogScript script;
    QString expected_name;
  };
  // Writes document into the next PDF file of kind ("preview", "print") in
  // the output folder; answers the file's path.
  QString WritePdf(PrintableDocument& document, const char* kind);

  QString output_folder_;
  FailureReporter reporter_;
  std::deque<bool> answers_;
  std::deque<ScriptedDialog> scripts_;
  std::deque<int> cancels_;  // of the next progress runs, in order
  std::vector<Call> calls_;
};
