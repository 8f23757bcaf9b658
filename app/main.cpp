// zelvo: the care journal. Runs in the current directory: tables in "data",
// pictures in "pics".
#include <cstdio>
#include <cstring>

#include "app/startup/journal_run.h"
#include "components/session/session_unit.h"
#include "ui/guard/guarded_application.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/desktop_interaction.h"
#include "ui/interaction/interaction.h"

namespace {

// Any other argument is ignored: the journal takes none.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return true;
  }
  return false;
}

constexpr char kHelp[] =
    "usage: zelvo [-h|--help]\n"
    "Zelvo Care & Maintenance Software: a care journal for aquarium fish (journal entries,\n"
    "maintenance activities, photographs, web links, listings and graphs).\n"
    "It works in the current folder: its tables in data/ (made at the first start, with\n"
    "sample entries) and its pictures in pics/. It needs a desktop (X11 or Wayland).\n";

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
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
