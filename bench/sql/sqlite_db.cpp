/*
 * Runs SQL through one SQLite connection and turns every failing status it checks into a
 * std::runtime_error that carries SQLite's message. Exec is for statements whose rows don't
 * matter, since it passes no row callback. Query prepares a statement, steps it to the end and has
 * ReadSqliteRow hand each row, value by value, to an AnswerBuilder.
 */
#include "bench/sql/sqlite_db.h"

#include <sqlite3.h>
#include <strings.h>

#include <stdexcept>

namespace sqlbench {

SqliteDb::SqliteDb(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed;
    // it is null only when SQLite could not allocate one. The text is copied first because closing
    // frees it.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("sqlite open " + path + ": " + message);
  }
  Exec("PRAGMA journal_mode=DELETE");
  Exec("PRAGMA synchronous=OFF");
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is SQLite's own allocation, so it is copied before sqlite3_free.
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message + " in " + sql);
  }
}

Answer SqliteDb::Query(const std::string& sql, const std::string& orderColumn) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_) + " in " + sql);
  // Stays -1 when orderColumn is empty or matches no column. The comparison ignores case, and if
  // two columns share the name the later one wins, as the loop doesn't stop at a match.
  int sortColumn = -1;
  for (int c = 0; c < sqlite3_column_count(statement) && !orderColumn.empty(); ++c)
    if (strcasecmp(sqlite3_column_name(statement, c), orderColumn.c_str()) == 0) sortColumn = c;
  AnswerBuilder answer(sortColumn);
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    answer.BeginRow();
    ReadSqliteRow(statement, answer);
    answer.EndRow();
  }
  // Finalized before the status is checked, so a failed step doesn't leak the statement; the
  // connection still holds the error text afterwards.
  sqlite3_finalize(statement);
  if (status != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_) + " in " + sql);
  return answer.Result();
}

void ReadSqliteRow(sqlite3_stmt* statement, ValueSink& sink) {
  const int columns = sqlite3_column_count(statement);
  for (int c = 0; c < columns; ++c) {
    // The switch is on the type of the value in this row, not the declared column type, so one
    // column may reach different sink calls from row to row.
    switch (sqlite3_column_type(statement, c)) {
      case SQLITE_NULL:
        sink.Null();
        break;
      case SQLITE_INTEGER:
        sink.Integer(sqlite3_column_int64(statement, c));
        break;
      case SQLITE_FLOAT:
        sink.Real(sqlite3_column_double(statement, c));
        break;
      case SQLITE_TEXT: {
        // The text is fetched before its length because sqlite3_column_text may convert the value,
        // and sqlite3_column_bytes then gives the size of the converted form. The pointer lasts
        // only until the next step or finalize.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        sink.Text(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        break;
      }
      default: {
        // An empty blob comes back as a null pointer with size 0.
        const void* blob = sqlite3_column_blob(statement, c);
        sink.Blob(blob, static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        break;
      }
    }
  }
}

}  // namespace sqlbench
