/*
 * Passes step counts to a Qt progress dialog and lets pending events run at each report, which is
 * how a click on Cancel gets noticed.
 */
#include "ui/interaction/progress_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// How long a run goes before its dialog shows, in milliseconds.
constexpr int kMoment = 400;

}  // namespace

ProgressDialog::ProgressDialog(const QString& title, const QString& text, QWidget* parent)
    : dialog_(text, QStringLiteral("Cancel"), 0, 0, parent) {
  dialog_.setObjectName(QStringLiteral("ProgressDialog"));
  dialog_.setWindowTitle(title);
  dialog_.setWindowModality(Qt::ApplicationModal);
  dialog_.setMinimumDuration(kMoment);
  // Left on, these two would reset and hide the dialog when the value reaches the maximum.
  dialog_.setAutoClose(false);
  dialog_.setAutoReset(false);
  dialog_.setValue(0);  // starts the clock of the moment
}

bool ProgressDialog::Advance(int done, int total) {
  if (dialog_.maximum() != total) dialog_.setMaximum(total);
  // A maximum of 0 makes Qt show a busy bar, so the value waits for a known total.
  if (total > 0) dialog_.setValue(done);
  QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
  return !dialog_.wasCanceled();
}
