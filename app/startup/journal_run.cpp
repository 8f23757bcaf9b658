#include "app/startup/journal_run.h"

#include <memory>

#include "app/data/datamodule.h"
#include "app/data/save_data.h"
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

class SplashProgress : public OpeningProgress {
 public:
  explicit SplashProgress(TSplashForm& splash) : splash_(splash) {}
  void ShowLoading() override { splash_.ShowLoading(); }
  void Pause() override { splash_.Pause(); }

 private:
  TSplashForm& splash_;
};

struct ComponentDeleter {
  void operator()(TComponent* component) const { delete component; }
};

int RunSteps(const JournalRunOptions& options) {
  auto splash = std::make_unique<TSplashForm>();
  splash->SetPauseMilliseconds(options.PauseMilliseconds);
  splash->show();
  splash->repaint();

  Application().Title = kApplicationTitle;
  QtPasswordDialogRunner passwords;
  TScopedPasswordDialogRunner password_dialog(&passwords);

  TMainForm main_form;
  std::unique_ptr<TDatamodule1, ComponentDeleter> data(new TDatamodule1(&Application()));

  SplashProgress progress(*splash);
  OpenDBs(progress, *data);
  splash->hide();
  splash.reset();

  TDatamodule1* module = data.get();
  main_form.SetCloseHook([module] {
    SaveData(*module);
    CloseFiles(*module);
  });
  CloseOnSignal close_on_signal(&main_form);
  main_form.show();
  const int code = options.RunLoop ? options.RunLoop(main_form) : QApplication::exec();
  main_form.SetCloseHook({});
  return code;
}

}  // namespace

int RunJournal(const JournalRunOptions& Options) {
  return RunWithLastResort([&] { return RunSteps(Options); });
}
