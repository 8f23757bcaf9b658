// Copies engine tables into a SQLite database, so that both sides answer
// over the same rows (the journal's tables, made by the journal's own code):
// one column per field (strings and memos TEXT, pictures and other BLOBs
// BLOB, floats REAL, every other type INTEGER: dates as day numbers,
// booleans 0 and 1), a single integer primary key as INTEGER PRIMARY KEY,
// and each secondary index as an index on the same fields (COLLATE NOCASE
// where the engine's is case-insensitive).
#pragma once

#include <string>
#include <vector>

namespace sqlbench {

// tables: names of tables in directory (without extension). The database
// at sqlitePath is made afresh. Requires: the engine runs.
void CopyTablesToSqlite(const std::string& directory, const std::vector<std::string>& tables,
                        const std::string& sqlitePath);

}  // namespace sqlbench
