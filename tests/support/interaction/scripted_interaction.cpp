/*
 * Stands in for the user in tests: it answers questions, runs modal dialogs and cancels progress
 * runs from queues filled beforehand, and records what was shown. Answers, dialog scripts and
 * cancellations have separate queues, each used first in, first out. A question or window with
 * nothing queued goes to the reporter and gets a refusing result, so the code under test carries
 * on instead of waiting. Previews and prints are written as PDF files.
 */
#include "support/interaction/scripted_interaction.h"

#include <QAbstractButton>
#include <QDialog>

#include <utility>

#include "ui/interaction/modal_result.h"
#include "ui/interaction/pdf_output.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"

// A progress run recorded in its Progress call; it cancels at the scripted
// report, if any.
class ScriptedInteraction::Progress : public ProgressRun {
 public:
  Progress(std::vector<Call>& calls, size_t call, int cancel_at)
      : calls_(calls), call_(call), cancel_at_(cancel_at) {}

  bool Advance(int done, int) override {
    // The recorded result ends up as the last done value reported, even when that report cancels
    // the run.
    calls_[call_].result = done;
    ++advances_;
    // With cancel_at_ = 3, reports 1 and 2 return true, and the third and later ones return false.
    return cancel_at_ <= 0 || advances_ < cancel_at_;
  }

 private:
  std::vector<Call>& calls_;  // the interaction's; outlives the run
  // An index, not a pointer, because calls recorded during the run can make the vector reallocate.
  size_t call_;
  int cancel_at_;  // 0: never
  int advances_ = 0;
};

ScriptedInteraction::ScriptedInteraction(QString output_folder, FailureReporter reporter)
    : output_folder_(std::move(output_folder)), reporter_(std::move(reporter)) {}

void ScriptedInteraction::AnswerQuestion(bool yes) { answers_.push_back(yes); }

// An empty expected_name accepts whichever window comes next.
void ScriptedInteraction::ScriptDialog(DialogScript script, QString expected_name) {
  scripts_.push_back({std::move(script), std::move(expected_name)});
}

ScriptedInteraction::DialogScript ScriptedInteraction::Returning(int result) {
  return [result](QDialog&) { return result; };
}

ScriptedInteraction::DialogScript ScriptedInteraction::Clicking(const QString& button_name) {
  // Captures the name by value, as the script runs later, from RunModal.
  return [button_name](QDialog& dialog) {
    auto* button = dialog.findChild<QAbstractButton*>(button_name);
    if (button == nullptr) return int{mrNone};
    button->click();
    // RunModal sets the result to mrNone first, so a click that does not set one returns mrNone.
    return dialog.result();
  };
}

void ScriptedInteraction::CancelProgressAt(int advances) { cancels_.push_back(advances); }

std::unique_ptr<ProgressRun> ScriptedInteraction::StartProgress(const QString& title,
                                                                const QString& text) {
  // Each run takes one queued entry, including the runs WritePdf starts; with none queued, 0 means
  // it is not cancelled.
  int cancel_at = 0;
  if (!cancels_.empty()) {
    cancel_at = cancels_.front();
    cancels_.pop_front();
  }
  calls_.push_back({CallKind::Progress, title, text, {}, 0});
  return std::make_unique<Progress>(calls_, calls_.size() - 1, cancel_at);
}

std::vector<ScriptedInteraction::Call> ScriptedInteraction::CallsOf(CallKind kind) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.kind == kind) found.push_back(call);
  }
  return found;
}

void ScriptedInteraction::ShowError(const QString& title, const QString& text) {
  calls_.push_back({CallKind::Error, title, text, {}, 0});
}

bool ScriptedInteraction::AskYesNo(const QString& title, const QString& question) {
  const QString shown = QuestionText(question);
  bool yes = false;
  if (answers_.empty()) {
    // The answer stays no after the report.
    reporter_("unanswered question \"" + shown + "\" (" + title + ")");
  } else {
    yes = answers_.front();
    answers_.pop_front();
  }
  calls_.push_back({CallKind::Question, title, shown, {}, yes ? 1 : 0});
  return yes;
}

void ScriptedInteraction::ShowInformation(const QString& title, const QString& text) {
  calls_.push_back({CallKind::Information, title, text, {}, 0});
}

int ScriptedInteraction::RunModal(QDialog& dialog) {
  const QString name = dialog.objectName();
  // Kept when no script is queued or the window's name does not match.
  int result = mrCancel;
  if (scripts_.empty()) {
    reporter_("unscripted modal window \"" + name + "\" (" + dialog.windowTitle() + ")");
  } else {
    // Taken off the queue before it runs, so a window opened from within this script finds its own
    // script at the front. A script with the wrong name is used up as well.
    ScriptedDialog next = std::move(scripts_.front());
    scripts_.pop_front();
    if (!next.expected_name.isEmpty() && next.expected_name != name) {
      reporter_("modal window \"" + name + "\" where \"" + next.expected_name +
                "\" was scripted");
    } else {
      dialog.setResult(mrNone);
      dialog.show();
      result = next.script(dialog);
      dialog.hide();
    }
  }
  // Recorded after the script has run, so calls made inside the window come before it in the list.
  calls_.push_back({CallKind::Modal, dialog.windowTitle(), name, {}, result});
  return result;
}

void ScriptedInteraction::OpenWebAddress(const QString& address) {
  calls_.push_back({CallKind::WebAddress, {}, address, {}, 0});
}

void ScriptedInteraction::Preview(PrintableDocument& document) {
  const QString file = WritePdf(document, "preview");
  calls_.push_back({CallKind::Preview, document.Title(), {}, file, 0});
}

void ScriptedInteraction::Print(PrintableDocument& document) {
  const QString file = WritePdf(document, "print");
  calls_.push_back({CallKind::Print, document.Title(), {}, file, 0});
}

QString ScriptedInteraction::WritePdf(PrintableDocument& document, const char* kind) {
  // The number is taken before StartProgress records its own call. On an empty list a preview
  // writes preview-1.pdf, the progress run becomes call 1 and the preview call 2.
  const QString file =
      output_folder_ + "/" + kind + "-" + QString::number(calls_.size() + 1) + ".pdf";
  const std::unique_ptr<ProgressRun> progress =
      StartProgress(document.Title(), QStringLiteral("Printing"));
  // When no PDF results, Preview and Print still record their call, with an empty file name.
  return WriteDocumentPdf(document, file, progress.get()) ? file : QString();
}
