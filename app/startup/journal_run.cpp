/*
 * RunJournal hands RunSteps to the last-resort guard, so an exception unwinds the locals of
 * RunSteps on its way there. RunSteps holds the parts of the program as locals, which end in
 * reverse order of declaration: the data module before the main window, the signal handling last.
 * SplashProgress passes what OpenDBs announces on to the splash window and to the caller's pause
 * hook.
 */
#include "app/startup/journal_run.h"

#include <memory>

#include "app/data/datamodule.h"
#include "app/forms/main_form.h"
#include "app/forms/splash_form.h"
#include "app/startup/close_on_signal.h"
#include "app/startup/open_dbs.h"
#include "app/titles.h"
#include "classlib/application.h"
#include "classlib/password_dialog_model.h"
#include "ui/guard/last_resort.h"
#include "ui/password/password_dialog_runner.h"

#include <QApplication>

namespace {

// Holds references, not copies: the splash and the options must outlive its use. The splash is
// freed right after OpenDBs, so progress must not be called later.
class SplashProgress : public OpeningProgress {
 public:
  SplashProgress(TSplashForm& splash, const std::function<void(QWidget&)>& at_pause)
      : splash_(splash), at_pause_(at_pause) {}
  void ShowLoading() override { splash_.ShowLoading(); }
  void Pause() override {
    splash_.Pause();
    if (at_pause_) at_pause_(splash_);
  }

 private:
  TSplashForm& splash_;
  const std::function<void(QWidget&)>& at_pause_;
};

struct ComponentDeleter {
  void operator()(TComponent* component) const { delete component; }
};

int RunSteps(const JournalRunOptions& options) {
  // From the first moment: a signal during start-up closes its boxes and
  // ends the program once the data is open.
  CloseOnSignal close_on_signal;
  auto splash = std::make_unique<TSplashForm>();
  splash->SetPauseMilliseconds(options.PauseMilliseconds);
  splash->show();
  splash->repaint();

  Application().Title = kApplicationTitle;
  QtPasswordDialogRunner passwords;
  TScopedPasswordDialogRunner password_dialog(&passwords);

  TMainForm main_form;
  std::unique_ptr<TDatamodule1, ComponentDeleter> data(new TDatamodule1(&Application()));

  SplashProgress progress(*splash, options.AtPause);
  OpenDBs(progress, *data);
  splash->hide();
  splash.reset();

  // Closing the main window posts and closes the data module's tables.
  if (close_on_signal.Requested()) {
    main_form.close();
    return 0;
  }
  close_on_signal.SetWindow(&main_form);
  main_form.show();
  const int code = options.RunLoop ? options.RunLoop(main_form) : QApplication::exec();
  // Unset while the window still exists: main_form is destroyed before close_on_signal, which was
  // declared first.
  close_on_signal.SetWindow(nullptr);
  return code;
}

}  // namespace

int RunJournal(const JournalRunOptions& Options) {
  return RunWithLastResort([&] { return RunSteps(Options); });
}
