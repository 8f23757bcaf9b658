// The journal's own SQL for the SQL benchmark (bench/sql): the statements of
// its five listings and three category graphs, as the journal runs them, and
// journals at real size to run them over. Built without the journal, there
// are none (JournalAvailable is false).
#pragma once

#include <string>
#include <vector>

namespace journal_sql {

struct NamedStatement {
  std::string name;     // "listing1" .. "listing5", "graph1" .. "graph3"
  std::string caption;  // the listing's button caption or the graph's title
  std::string sql;
};

bool JournalAvailable();

// The listings' statements in button order, then the graphs'.
std::vector<NamedStatement> JournalStatements();

// Makes folder/data holding the journal's five tables with entries rows in
// each record table (the journal filler's journal). Runs in a child process
// of its own (the data-access components and Qt live there), so the caller's
// engine state stays as it is. Throws when the child fails.
// Requires: folder exists.
void MakeJournal(const std::string& folder, int entries);

}  // namespace journal_sql
