// ProgressDialog: the desktop's progress run: a modal progress dialog with
// a Cancel button, shown once the run has lasted more than a moment. While
// it is hidden the window system is served without the keeper's input; once
// shown, it keeps that input to itself.
#pragma once

#include <QProgressDialog>
#include <QString>

#include "ui/interaction/progress_run.h"

class QWidget;

class ProgressDialog : public ProgressRun {
 public:
  // parent may be null.
  ProgressDialog(const QString& title, const QString& text, QWidget* parent);

  bool Advance(int done, int total) override;

  QProgressDialog& Dialog() { return dialog_; }

 private:
  QProgressDialog dialog_;
};
