/*
 * Runs benchmark statements behind one interface, on the SQL engine or on SQLite, and returns each
 * answer in the same Answer form. MakeRunner picks the class; for the engine, one class serves
 * both the shared and the locked side, which differ only in the text added to the SQL. An INTO
 * statement leaves a table behind, so a caller follows its Run with Cleanup.
 */
#include "bench/sql/runner.h"

#include <filesystem>
#include <stdexcept>

#include "bench/sql/engine_values.h"
#include "bench/sql/sqlite_db.h"
#include "engine/file_session.h"
#include "engine/table/data_file.h"
#include "engine/varnel_engine_error.h"
#include "platform/win1252.h"
#include "sql/data_query.h"

namespace sqlbench {
namespace {

class EngineRunner : public Runner {
 public:
  EngineRunner(const Place& place, bool withLocks) : place_(place), withLocks_(withLocks) {}

  void Warm(const Catalog& catalog) override { Execute(catalog.warmEngine); }

  Answer Run(const Statement& s, size_t index) override {
    return Execute(withLocks_ ? s.engine[index] + " WITH LOCKS" : s.engine[index]);
  }

  void Cleanup(const Statement& s) override {
    if (s.into.empty()) return;
    // The engine's INTO table lies as files in place.work; those with the table's name go,
    // whatever their extension or letter case.
    for (const auto& entry : std::filesystem::directory_iterator(place_.work))
      if (AnsiSameText(entry.path().stem().string(), s.into)) std::filesystem::remove(entry.path());
  }

  bool KeepsCaches() const override { return false; }

 private:
  Answer Execute(const std::string& sql) {
    TDataQuery query;
    query.SetDirectory(place_.tables + "/");
    if (query.Prepare(sql) != ec::None) throw std::runtime_error("Prepare refused " + sql);
    TDataFile* cursor = nullptr;
    if (query.Execute(cursor) != ec::None || cursor == nullptr) throw std::runtime_error("Execute gave no answer");
    // The answer is read here, while query still lives: the cursor comes from it, and it is
    // destroyed on return.
    return ReadEngineAnswer(*cursor, OrderColumnName(sql));
  }

  Place place_;
  bool withLocks_;
};

class SqliteRunner : public Runner {
 public:
  explicit SqliteRunner(const Place& place) : db_(place.database) {}

  void Warm(const Catalog& catalog) override { db_.Query(catalog.warmSqlite, {}); }

  Answer Run(const Statement& s, size_t index) override {
    const std::string& sql = s.sqlite[index];
    if (s.into.empty()) return db_.Query(sql, OrderColumnName(sql));
    db_.Exec(sql);
    // The INTO text itself is run for its table only, so the rows are read back from there; the
    // order column still comes from the original text.
    return db_.Query("SELECT * FROM " + s.into, OrderColumnName(sql));
  }

  void Cleanup(const Statement& s) override {
    if (!s.into.empty()) db_.Exec("DROP TABLE IF EXISTS " + s.into);
  }

  bool KeepsCaches() const override { return true; }

 private:
  SqliteDb db_;
};

}  // namespace

const char* SideName(Side side) {
  switch (side) {
    case Side::kSqlite:
      return "sqlite";
    case Side::kShared:
      return "shared";
    default:
      return "locks";
  }
}

std::optional<Side> SideByName(const std::string& name) {
  for (Side side : kSides)
    if (name == SideName(side)) return side;
  return std::nullopt;
}

std::unique_ptr<Runner> MakeRunner(Side side, const Place& place) {
  if (side == Side::kSqlite) return std::make_unique<SqliteRunner>(place);
  return std::make_unique<EngineRunner>(place, side == Side::kLocks);
}

std::string CurrentErrorText() {
  try {
    // Rethrows the exception being handled to find its type; where none is being handled, this
    // ends the program.
    throw;
  } catch (const EVarnelEngineError& e) {
    // The session's message is preferred; what() stands in when there is no session or its message
    // is empty.
    TFileSession* session = CurrentEngineSession();
    return "engine error " + std::to_string(e.ErrorCode()) + ": " +
           (session && !session->Message.empty() ? session->Message : std::string(e.what()));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace sqlbench
