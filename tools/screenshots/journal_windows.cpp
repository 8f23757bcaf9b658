/*
 * Takes the journal's windows in the order a user meets them, from the splash window to the views
 * and dialogs, and ends with the password dialog. Windows shown here are checked for error boxes
 * before they are saved, so a faulty one ends the run with an exception and leaves no picture. The
 * views are checked once, after they have all been taken.
 */
#include "tools/screenshots/journal_windows.h"

#include "app/forms/about_form.h"
#include "app/forms/main_form.h"
#include "app/forms/splash_form.h"
#include "ui/guard/message_guard.h"
#include "app/titles.h"
#include "components/password/password_dialog.h"
#include "components/session/session_unit.h"
#include "classlib/application.h"
#include "tools/screenshots/fresh_folder.h"
#include "tools/screenshots/journal_views.h"
#include "tools/screenshots/screenshot.h"
#include "support/interaction/scripted_interaction.h"
#include "ui/password/password_dialog_view.h"

void SaveJournalWindows(const QString& out, const QString& pics,
                        const ScriptedInteraction& interaction) {
  // Declared first and so destroyed last: the windows below are gone before the current directory
  // changes back.
  FreshJournalFolder folder(pics);
  Application().Title = kApplicationTitle;
  ScopedMessageGuard guard;

  TSplashForm splash;
  splash.SetPauseMilliseconds(0);
  splash.show();
  splash.ShowLoading();
  ExpectNoErrors(interaction, "TSplashForm");
  SaveScreenshot(splash, out + "/TSplashForm.png");
  splash.hide();

  TMainForm main_form;
  main_form.show();
  ExpectNoErrors(interaction, "TMainForm");
  SaveScreenshot(main_form, out + "/TMainForm-welcome.png");

  TAboutForm about(&main_form);
  about.SetDirectory(main_form.Directory());
  about.show();
  ExpectNoErrors(interaction, "TAboutForm");
  SaveScreenshot(about, out + "/TAboutForm.png");
  about.hide();

  SaveJournalViews(main_form, out);
  ExpectNoErrors(interaction, "TMainForm views");

  // The password dialog as an encrypted table shows it, with a password typed.
  const bool started = DataAccessComponentsStarted();
  // SaveJournalViews ends the components it started, so they may have to be started again for the
  // session used below. Only what is started here is ended here, which leaves a caller's running
  // components alone.
  if (!started) StartDataAccessComponents();
  TVarnelPasswordDialog password(nullptr);
  password.SetSession(::Session());
  password.SetEditText("secret");
  PasswordDialogView password_view(password, &main_form);
  password_view.show();
  ExpectNoErrors(interaction, "TVarnelPasswordDialog");
  SaveScreenshot(password_view, out + "/TVarnelPasswordDialog.png");
  password_view.hide();
  if (!started) EndDataAccessComponents();
}
