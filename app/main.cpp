// zelvo: the care journal. Runs in the current directory: tables in "data"
// (to come), pictures in "pics".
#include <QApplication>

#include "app/forms/main_form.h"
#include "app/forms/splash_form.h"
#include "app/guard/message_guard.h"
#include "app/titles.h"
#include "classlib/application.h"
#include "ui/interaction/desktop_interaction.h"
#include "ui/interaction/interaction.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  DesktopInteraction interaction;
  ScopedInteraction installed(interaction);

  // The application title and the message guard come first, so that the
  // splash window can report a picture it cannot read.
  Application().Title = kApplicationTitle;
  ScopedMessageGuard guard;

  // The splash window, painted at once; it reads its picture when shown.
  TSplashForm splash;
  splash.show();
  splash.repaint();

  // The main window first, then the data module and the opening of the
  // tables under the splash (to come).
  TMainForm main_form;

  splash.hide();
  main_form.show();
  return QApplication::exec();
}
