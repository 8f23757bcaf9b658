/*
 * The SQLite half of a benchmark: it creates, fills, reads and deletes from one table t in
 * bench.db, and reports each job as a row count and a checksum. CreateTable leaves the file
 * closed; Open has to come before the insert, read and delete jobs, which use the shared
 * connection db_. SaveTable and RestoreTable copy the whole database file, so a job can start
 * again from the same contents. OpenFirstClose works on connections of its own.
 */
#include "bench/sqlite_side.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace bench {
namespace {

// Finalizes its statement.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // If prepare fails the constructor throws and the destructor never runs; nothing leaks, since
    // SQLite sets the statement to null on error.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Call it right after the SQLite call it judges: the message comes from the connection, which
// keeps only the latest error.
void Check(sqlite3* db, int status, int expected) {
  if (status != expected) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

sqlite3* OpenDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // Copied before the close, which frees the handle the message belongs to.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("sqlite open: " + message);
  }
  return db;
}

}  // namespace

SqliteSide::SqliteSide(std::string directory)
    : path_(directory + "/bench.db"), savedPath_(directory + "/bench.saved") {}

SqliteSide::~SqliteSide() { Close(); }

int SqliteSide::DefaultCacheSize() {
  sqlite3* db = OpenDatabase(":memory:");
  int size = 0;
  {
    Statement s(db, "PRAGMA cache_size");
    if (sqlite3_step(s.get()) == SQLITE_ROW) size = sqlite3_column_int(s.get(), 0);
  }
  sqlite3_close(db);
  return size;
}

void SqliteSide::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(std::string("sqlite: ") + sql + ": " + message);
  }
}

// Most of these settings belong to the connection and not to the file, so they are applied again
// after every open.
void SqliteSide::Pin(bool exclusive) {
  Exec("PRAGMA journal_mode=DELETE");
  Exec(durable_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
  Exec("PRAGMA mmap_size=0");
  // A negative size is in KiB, so this is 1 MiB whatever the page size.
  Exec("PRAGMA cache_size=-1024");
  Exec(exclusive ? "PRAGMA locking_mode=EXCLUSIVE" : "PRAGMA locking_mode=NORMAL");
}

void SqliteSide::CreateTable() {
  // The old connection must be gone before its file is deleted.
  Close();
  std::filesystem::remove(path_);
  // A journal left behind could be taken for the new file's own and rolled back into it. remove
  // doesn't throw when the file is missing.
  std::filesystem::remove(path_ + "-journal");
  db_ = OpenDatabase(path_);
  Pin(true);
  Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, d INTEGER, memo BLOB)");
  // NameWalk sorts with the same NOCASE collation; under another one SQLite could not use this
  // index for the order.
  Exec("CREATE INDEX t_name ON t(name COLLATE NOCASE)");
  Exec("CREATE INDEX t_d ON t(d)");
  Close();
}

// Copies only the main file and doesn't close the connection, so call it, like RestoreTable, while
// the database is closed. The next save overwrites this one.
void SqliteSide::SaveTable() {
  std::filesystem::copy_file(path_, savedPath_, std::filesystem::copy_options::overwrite_existing);
}

void SqliteSide::RestoreTable() {
  std::filesystem::copy_file(savedPath_, path_, std::filesystem::copy_options::overwrite_existing);
}

// Only stores the choice; Pin applies it at the next Open or CreateTable, and a connection already
// open keeps its setting.
void SqliteSide::SetDurable(bool durable) { durable_ = durable; }

void SqliteSide::Open(bool exclusive) {
  Close();
  db_ = OpenDatabase(path_);
  // Remembered because Deletes picks its transaction style by it.
  exclusive_ = exclusive;
  Pin(exclusive);
}

void SqliteSide::Close() {
  if (db_) sqlite3_close(db_);
  // Cleared so that a second Close, such as the destructor's, does nothing.
  db_ = nullptr;
}

// Prepares once and rebinds for each row. It opens no transaction, so the caller decides: inside
// BulkInsert all rows share one commit, while from SingleInserts each row commits by itself.
Work SqliteSide::InsertAll(const std::vector<BenchRow>& rows) {
  Statement insert(db_, "INSERT INTO t(id, name, d, memo) VALUES(?, ?, ?, ?)");
  sqlite3_stmt* s = insert.get();
  for (const BenchRow& row : rows) {
    sqlite3_bind_int(s, 1, row.id);
    // SQLITE_STATIC makes SQLite use the bytes in place without a copy; that holds because rows
    // outlives the step.
    sqlite3_bind_text(s, 2, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 3, row.day);
    sqlite3_bind_blob(s, 4, row.memo.data(), static_cast<int>(row.memo.size()), SQLITE_STATIC);
    Check(db_, sqlite3_step(s), SQLITE_DONE);
    // A statement that has been stepped must be reset before it can be bound again.
    sqlite3_reset(s);
  }
  return {static_cast<int64_t>(rows.size()), 0};
}

Work SqliteSide::BulkInsert(const std::vector<BenchRow>& rows) {
  // If a row fails, the exception skips the COMMIT; the transaction stays open and is rolled back
  // when the connection closes.
  Exec("BEGIN");
  Work work = InsertAll(rows);
  Exec("COMMIT");
  return work;
}

Work SqliteSide::SingleInserts(const std::vector<BenchRow>& rows) { return InsertAll(rows); }

// Expects the columns id, name, d in that order. The row hashes are added up, so the checksum
// doesn't depend on row order and can't show that a walk was sorted.
Work SqliteSide::ReadRows(sqlite3_stmt* s) {
  Work work;
  int status;
  while ((status = sqlite3_step(s)) == SQLITE_ROW) {
    const int32_t id = sqlite3_column_int(s, 0);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    const size_t length = static_cast<size_t>(sqlite3_column_bytes(s, 1));
    const int32_t day = sqlite3_column_int(s, 2);
    work.checksum += RowHash(id, name, length, day);
    ++work.rows;
  }
  // The loop also ends on an error; only SQLITE_DONE means that all rows were read.
  Check(db_, status, SQLITE_DONE);
  return work;
}

Work SqliteSide::Lookups(const std::vector<int32_t>& ids) {
  Statement select(db_, "SELECT id, name, d FROM t WHERE id = ?");
  sqlite3_stmt* s = select.get();
  Work work;
  // An id with no row adds nothing, so work.rows counts the hits and may be less than ids.size().
  // Repeated ids count each time.
  for (int32_t id : ids) {
    sqlite3_bind_int(s, 1, id);
    Work one = ReadRows(s);
    sqlite3_reset(s);
    work.rows += one.rows;
    work.checksum += one.checksum;
  }
  return work;
}

Work SqliteSide::NameWalk() {
  Statement select(db_, "SELECT id, name, d FROM t ORDER BY name COLLATE NOCASE");
  return ReadRows(select.get());
}

Work SqliteSide::DateWalk(int32_t low, int32_t high) {
  // BETWEEN includes both ends: low 10 and high 12 read days 10, 11 and 12. No order is asked for,
  // which the summed checksum allows.
  Statement select(db_, "SELECT id, name, d FROM t WHERE d BETWEEN ? AND ?");
  sqlite3_bind_int(select.get(), 1, low);
  sqlite3_bind_int(select.get(), 2, high);
  return ReadRows(select.get());
}

Work SqliteSide::Deletes(const std::vector<int32_t>& ids) {
  // An exclusive connection deletes all ids in one transaction; otherwise each delete commits by
  // itself.
  if (exclusive_) Exec("BEGIN");
  {
    Statement remove(db_, "DELETE FROM t WHERE id = ?");
    sqlite3_stmt* s = remove.get();
    for (int32_t id : ids) {
      sqlite3_bind_int(s, 1, id);
      Check(db_, sqlite3_step(s), SQLITE_DONE);
      sqlite3_reset(s);
    }
  }
  if (exclusive_) Exec("COMMIT");
  // This is the number of ids asked for, not of rows removed: an id that isn't there still counts.
  return {static_cast<int64_t>(ids.size()), 0};
}

// Pin isn't applied to these connections, so they run with SQLite's defaults. Each round counts a
// row if the first id is positive, so a filled table gives rows equal to times. A connection
// holding an exclusive lock on the file would make the prepare or the step fail.
Work SqliteSide::OpenFirstClose(int times) {
  Work work;
  for (int i = 0; i < times; ++i) {
    sqlite3* db = OpenDatabase(path_);
    sqlite3_stmt* s = nullptr;
    Check(db, sqlite3_prepare_v2(db, "SELECT id FROM t LIMIT 1", -1, &s, nullptr), SQLITE_OK);
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0) ++work.rows;
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  return work;
}

// Sets the mark to the memory in use now, not to zero, so a later MemoryPeak includes what was
// already allocated. The figure covers SQLite in the whole process, not just this connection.
void SqliteSide::ResetMemory() { sqlite3_memory_highwater(1); }

int64_t SqliteSide::MemoryPeak() { return sqlite3_memory_highwater(0); }

}  // namespace bench
