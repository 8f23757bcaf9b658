// A SQLite connection for the benchmark, pinned as the engine is run:
// journal_mode=DELETE, synchronous=OFF, normal locking, autocommit.
// Statements are prepared, stepped to their end and finalized each time, as
// a program that runs a statement once does.
//
// Ownership: the connection is closed with the object.
#pragma once

#include <string>

#include "bench/sql/answer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlbench {

class SqliteDb {
 public:
  explicit SqliteDb(const std::string& path);  // created when missing
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const std::string& sql);
  // Runs sql and reads its answer whole; orderColumn (lower case, may be
  // empty) names the column the order checksum follows.
  Answer Query(const std::string& sql, const std::string& orderColumn);
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// The columns of statement's current row, the first one first.
void ReadSqliteRow(sqlite3_stmt* statement, ValueSink& sink);

}  // namespace sqlbench
