// One side that runs the benchmark's statements: SQLite, or the SQL engine
// with its sources opened shared (as it always opens them: a lock and a
// change check per read) or the same statement WITH LOCKS (the source
// tables locked for the run).
//
// Engine runs: a statement object per run, prepared and executed once, its
// answer read whole and the statement destroyed (which deletes its result
// table), as the query component does at each open and close. SQLite runs:
// prepare, step to the end, finalize, on one connection opened with the
// runner.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bench/sql/answer.h"
#include "bench/sql/statements.h"

namespace sqlbench {

enum class Side { kSqlite, kShared, kLocks };
inline constexpr Side kSides[] = {Side::kSqlite, Side::kShared, Side::kLocks};

const char* SideName(Side side);  // "sqlite", "shared", "locks"
std::optional<Side> SideByName(const std::string& name);

// Where one group's tables lie.
struct Place {
  std::string tables;    // the engine's tables
  std::string database;  // SQLite's database file
  std::string work;      // the current directory of a run: result tables and INTO tables
};

class Runner {
 public:
  virtual ~Runner() = default;
  // Runs the catalog's warming statement.
  virtual void Warm(const Catalog& catalog) = 0;
  // Runs text number index of s and reads its answer whole.
  virtual Answer Run(const Statement& s, size_t index) = 0;
  // Removes the table an INTO statement made (nothing for others).
  virtual void Cleanup(const Statement& s) = 0;
  // True when a run leaves caches that the next run finds (SQLite's page
  // cache on its connection); the engine's statements open their tables
  // afresh each time.
  virtual bool KeepsCaches() const = 0;
};

// Requires for the engine's sides: the engine and the SQL services run, and
// the current directory is place.work.
std::unique_ptr<Runner> MakeRunner(Side side, const Place& place);

// The engine's error (code and message) of the exception being handled, or
// its what(); for reports. Call inside a catch block.
std::string CurrentErrorText();

}  // namespace sqlbench
