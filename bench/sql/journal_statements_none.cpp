// Built without the journal: no journal statements.
#include <stdexcept>

#include "bench/journal/journal_statements.h"

namespace journal_sql {

bool JournalAvailable() { return false; }

std::vector<NamedStatement> JournalStatements() { return {}; }

void MakeJournal(const std::string&, int) { throw std::runtime_error("built without the journal"); }

}  // namespace journal_sql
