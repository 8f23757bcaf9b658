// zelvo: the care journal. Runs in the current directory: tables in "data",
// pictures in "pics".
#include "app/startup/journal_run.h"
#include "components/session/session_unit.h"
#include "ui/guard/guarded_application.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/desktop_interaction.h"
#include "ui/interaction/interaction.h"

int main(int argc, char** argv) {
  GuardedApplication qt(argc, argv);
  DesktopInteraction interaction;
  ScopedInteraction installed(interaction);

  // The units' start: the session list and the default session. The class
  // library's error box is in force from here, so that the splash window
  // can report a picture it cannot read.
  StartDataAccessComponents();
  InstallMessageGuard();

  const int code = RunJournal();

  EndDataAccessComponents();
  return code;
}
