// RunJournal: the program's start-up and message loop, from the splash
// window to the end of the loop, in this order: the splash shown and
// painted; the application title and the password dialog's runner (the
// Qt dialog through the interaction object); the main window; the data module (its
// database connects and the schema routine runs); OpenDBs under the splash;
// the splash hidden and freed; the main window shown, its closing wired to
// SaveData and CloseFiles, SIGTERM and SIGINT closing it as its close box
// does; the loop until it closes.
//
// An exception that leaves start-up or the loop is the last-resort report
// ("Application Error", exit code 1); the main window is then never shown.
#pragma once

#include <functional>

class QWidget;
class TMainForm;

struct JournalRunOptions {
  // The splash window's pause between the opening steps.
  int PauseMilliseconds = 150;
  // The message loop, given the shown main window; answers the exit code.
  // Empty: QApplication::exec().
  std::function<int(TMainForm&)> RunLoop;
  // Called at each of the splash window's pauses, with the splash (tests
  // look at the screen then). Empty: nothing.
  std::function<void(QWidget& splash)> AtPause;
};

// Requires: a QApplication, the interaction object, the message guard (the
// class library's error box, in force before the splash can report its
// picture) and the data-access components (StartDataAccessComponents).
// The data module lives from step 5 until the loop has ended, owned by the
// application object, and is freed before the return.
int RunJournal(const JournalRunOptions& Options = {});
