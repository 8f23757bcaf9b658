// The engine's headers before Qt's (Qt's keyword macros).
#include "components/session/session_unit.h"
#include "engine/file_session.h"

#include "bench/journal/journal_statements.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/graphs/category_graphs.h"
#include "app/listings/listings.h"
#include "tools/journal_filler/journal_filler.h"

namespace journal_sql {

bool JournalAvailable() { return true; }

std::vector<NamedStatement> JournalStatements() {
  std::vector<NamedStatement> statements;
  for (int n = 1; n <= kListingCount; ++n)
    statements.push_back({"listing" + std::to_string(n), ListingOf(n).caption, ListingOf(n).sql});
  for (int n = 1; n <= kGraphCount; ++n)
    statements.push_back({"graph" + std::to_string(n), GraphOf(n).title, GraphOf(n).sql});
  return statements;
}

void MakeJournal(const std::string& folder, int entries) {
  // Output still buffered at the fork would be copied into the child and written twice, so it is
  // flushed first.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the journal's filler");
  if (child == 0) {
    int code = 0;
    try {
      // Set before QGuiApplication is built, which reads it at that point. Only the child's
      // environment changes.
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      int argc = 1;
      char name[] = "sql_bench";
      char* argv[] = {name, nullptr};
      QGuiApplication app(argc, argv);
      StartDataAccessComponents();
      SetDurability(drOff);
      filler::FillJournal(folder, entries);
      EndDataAccessComponents();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "journal filler: %s\n", e.what());
      code = 1;
    }
    // _exit runs neither the exit handlers nor the static destructors inherited from the parent,
    // and it does not flush stdio, so the child flushes by hand.
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  pid_t waited;
  // A signal can end the wait early with EINTR while the child still runs, so the wait is
  // repeated.
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A child killed by a signal has no exit code and counts as failed too. An exception cannot
  // cross the process boundary, so its text goes to stderr in the child and only the code arrives
  // here.
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the journal of " + std::to_string(entries) + " entries could not be made");
}

}  // namespace journal_sql
