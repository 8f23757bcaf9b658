/*
 * Copies engine tables, with their indexes and rows, into a new SQLite database file. For each
 * table the engine's field and index descriptors are turned into CREATE statements, then one
 * prepared INSERT is run for every record read. ReadEngineRow hands a record's values to an
 * InsertBinder, which binds them by position, so the columns must be created in the order in which
 * the values arrive. The tables are copied inside a single transaction.
 */
#include "bench/sql/engine_to_sqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include "bench/sql/engine_values.h"
#include "bench/sql/sqlite_db.h"
#include "engine/table/data_file.h"

namespace sqlbench {
namespace {

// Binds one row's values to an INSERT's parameters, in order.
class InsertBinder : public ValueSink {
 public:
  explicit InsertBinder(sqlite3_stmt* insert) : insert_(insert) {}
  // SQLite numbers parameters from 1, hence the increment before use. A NULL must be bound as
  // well, or the values after it would land one column too early.
  void Null() override { sqlite3_bind_null(insert_, ++n_); }
  void Integer(int64_t value) override { sqlite3_bind_int64(insert_, ++n_, value); }
  void Real(double value) override { sqlite3_bind_double(insert_, ++n_, value); }
  void Text(const char* bytes, size_t length) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the reader may reuse its
    // buffer before the row is inserted.
    sqlite3_bind_text64(insert_, ++n_, bytes, length, SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void Blob(const void* bytes, size_t length) override {
    sqlite3_bind_blob64(insert_, ++n_, bytes, length, SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* insert_;
  int n_ = 0;
};

const char* ColumnType(const FieldDescriptor& f) {
  switch (f.type) {
    case fcString:
      return "TEXT";
    case fcFloat:
    case fcTimestamp:
    case fcBCD:
      return "REAL";
    case fcBlob:
      return f.subtype == fsMemo || f.subtype == fsFormattedMemo ? "TEXT" : "BLOB";
    default:
      return "INTEGER";
  }
}

void CopyTable(const std::string& directory, const std::string& name, SqliteDb& db) {
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(directory + "/" + name + ".DAT");
  table.Open();
  const uint16_t fields = table.GetLogicalFieldCount();
  const IndexDescriptor primary = table.GetIndexDescriptor(0);
  // A key of one integer field is declared in the table itself, where INTEGER PRIMARY KEY makes
  // the column SQLite's rowid and needs no separate index. Other primary keys get a unique index
  // below.
  const bool integerKey = primary.fieldCount == 1 && table.GetFieldDesc(true, primary.fieldNumbers[0]).type == fcInteger;
  std::string create = "CREATE TABLE " + name + " (", insert = "INSERT INTO " + name + " VALUES (";
  for (uint16_t f = 1; f <= fields; ++f) {
    const FieldDescriptor& d = table.GetFieldDesc(true, f);
    create += (f > 1 ? ", " : "") + d.name + " " + ColumnType(d);
    if (integerKey && f == primary.fieldNumbers[0]) create += " PRIMARY KEY";
    // Three fields give "?, ?, ?"; the closing parenthesis is added when the statement is
    // prepared.
    insert += f > 1 ? ", ?" : "?";
  }
  db.Exec(create + ")");
  // Writes an index's key as a column list. A case-insensitive, descending string field Name
  // becomes "Name COLLATE NOCASE DESC"; NOCASE is left off other types, and DESC follows from
  // either the field's flag or that of the whole index.
  auto keyColumns = [&](const IndexDescriptor& x) {
    std::string list;
    for (uint8_t k = 0; k < x.fieldCount; ++k) {
      const FieldDescriptor& d = table.GetFieldDesc(false, x.fieldNumbers[k]);
      list += (k ? ", " : "") + d.name + (x.caseInsensitive && d.type == fcString ? " COLLATE NOCASE" : "") +
              (x.fieldDescending[k] || x.descending ? " DESC" : "");
    }
    return list;
  };
  if (!integerKey && primary.fieldCount > 0)
    db.Exec("CREATE UNIQUE INDEX " + name + "_primary ON " + name + " (" + keyColumns(primary) + ")");
  // Slot 0 is the primary index, handled above, so the secondary ones start at 1. They exist
  // before the rows go in, so a duplicate in a unique index makes the INSERT fail.
  for (uint8_t slot = 1; slot <= table.GetIndexCount(); ++slot) {
    const IndexDescriptor x = table.GetIndexDescriptor(slot);
    db.Exec(std::string("CREATE ") + (x.unique ? "UNIQUE " : "") + "INDEX " + name + "_" + x.name + " ON " + name +
            " (" + keyColumns(x) + ")");
  }

  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db.Handle()));
  std::vector<uint8_t> record(static_cast<size_t>(table.GetRecordSize()));
  table.SelectIndex(0);
  table.First();
  while (table.GetNextRecord(record.data()) == ec::None) {
    // A new binder for each row starts the parameter count over.
    InsertBinder binder(statement);
    ReadEngineRow(table, record.data(), binder);
    const int status = sqlite3_step(statement);
    // The statement must be reset before it can be bound and run again for the next row.
    sqlite3_reset(statement);
    if (status != SQLITE_DONE) {
      sqlite3_finalize(statement);
      throw std::runtime_error("copying " + name + ": " + sqlite3_errmsg(db.Handle()));
    }
  }
  sqlite3_finalize(statement);
  table.Close();
}

}  // namespace

void CopyTablesToSqlite(const std::string& directory, const std::vector<std::string>& tables,
                        const std::string& sqlitePath) {
  // An earlier copy would make CREATE TABLE fail on the existing names; removing a file that does
  // not exist is no error.
  std::filesystem::remove(sqlitePath);
  SqliteDb db(sqlitePath);
  // Without an open transaction SQLite would commit each INSERT on its own, which is far slower.
  db.Exec("BEGIN");
  for (const std::string& name : tables) CopyTable(directory, name, db);
  db.Exec("COMMIT");
}

}  // namespace sqlbench
