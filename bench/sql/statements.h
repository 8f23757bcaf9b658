// The statements the benchmark runs, by group: over the item tables
// (item_tables.h) the statement kinds a programmer writes, and over a
// journal the statements of the journal's listings and graphs as the
// journal runs them.
#pragma once

#include <string>
#include <vector>

namespace sqlbench {

struct Statement {
  std::string name;
  // The texts of each side, run in turn, one a run (a point select asks for
  // other keys each time); both lists are as long.
  std::vector<std::string> engine;
  std::vector<std::string> sqlite;
  // The table an INTO statement makes (empty: none). SQLite makes it with
  // CREATE TABLE ... AS; either side then reads it whole and removes it
  // again, untimed.
  std::string into;
};

struct Catalog {
  std::string group;  // "items" or "journal"
  // Run before anything is measured (SQLite reads its schema, the engine
  // starts its SQL layer), on a table no statement reads.
  std::string warmEngine;
  std::string warmSqlite;
  std::vector<Statement> statements;

  const Statement& Find(const std::string& name) const;  // throws when none
};

// The statement kinds over tables of rows items.
Catalog ItemCatalog(int rows);

// The journal's listing and graph statements (journal_statements.h): the
// same text on both sides.
Catalog JournalCatalog();

}  // namespace sqlbench
