// A small driver for instruction counts of single SQL statements: makes the
// tables once (make), then runs one statement (run) with the collection of
// a profiler switched on around it only, so that a run under callgrind with
// --instr-atstart=no counts the statement alone.
//
//   sql_probe make DIR ROWS
//   sql_probe run DIR point|count|orderby|joingroup
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/table/data_file.h"
#include "sql/data_query.h"
#include "sql/sql_services.h"
#include "support/table_schema.h"

namespace {

// The value goes through a zeroed 8-byte buffer in little-endian form. Field numbers start at 1
// and follow the order of the Field calls in Make.
void Put(TDataFile& t, std::vector<uint8_t>& rec, uint16_t field, int32_t value) {
  uint8_t bytes[8] = {};
  le::PutI32(bytes, value);
  t.SetFieldValue(true, field, rec.data(), bytes, false);
}

void PutF(TDataFile& t, std::vector<uint8_t>& rec, uint16_t field, double value) {
  uint8_t bytes[8] = {};
  le::PutF64(bytes, value);
  t.SetFieldValue(true, field, rec.data(), bytes, false);
}

void PutS(TDataFile& t, std::vector<uint8_t>& rec, uint16_t field, const std::string& value) {
  // The zero fill terminates the string. The value must fit the 256 bytes with room for that zero;
  // those passed here are at most 10 characters, as in "item 99999".
  std::vector<uint8_t> bytes(256, 0);
  std::memcpy(bytes.data(), value.data(), value.size());
  t.SetFieldValue(true, field, rec.data(), bytes.data(), false);
}

void Make(const std::string& dir, int rows) {
  using testing_support::TableSchema;
  // Index fields are given by number: 3 is category, 4 is price. No index covers qty, the column
  // the orderby statement sorts on.
  TableSchema()
      .Field("id", fcInteger)
      .Field("name", fcString, 30)
      .Field("category", fcInteger)
      .Field("price", fcFloat)
      .Field("qty", fcInteger)
      .Field("day", fcInteger)
      .Primary({1})
      .Index("bycat", {3}, kDuplicates)
      .Index("byprice", {4}, kDuplicates)
      .Create(dir + "/items.DAT");
  TableSchema().Field("id", fcInteger).Field("name", fcString, 20).Primary({1}).Create(dir + "/cats.DAT");
  {
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(dir + "/items.DAT");
    t.Open();
    std::vector<uint8_t> rec(static_cast<size_t>(t.GetRecordSize()));
    // A fixed seed gives the same rows on every make, so instruction counts from different runs
    // can be compared.
    uint32_t seed = 12345;
    for (int i = 1; i <= rows; ++i) {
      // Unsigned arithmetic wraps modulo 2^32 by design. The first row gets seed 3554416254, hence
      // name "item 16254", category 7, price 62.54, qty 438 and day 2454.
      seed = seed * 1103515245u + 12345u;
      t.InitRecord(rec.data());
      Put(t, rec, 1, i);
      PutS(t, rec, 2, "item " + std::to_string(seed % 100000));
      // The lowest three bits of this generator repeat every 8 steps and take each value once, so
      // any 8 consecutive rows cover categories 1 to 8. These are the ids written to cats, so the
      // inner join drops no item.
      Put(t, rec, 3, static_cast<int32_t>(1 + seed % 8));
      PutF(t, rec, 4, static_cast<double>(seed % 10000) / 100.0);
      // Shifted down by 8 bits so that qty doesn't follow the short cycle of the lowest bits.
      Put(t, rec, 5, static_cast<int32_t>((seed >> 8) % 1000));
      Put(t, rec, 6, static_cast<int32_t>(seed % 3650));
      t.InsertRecord(rec.data());
    }
    t.Close();
  }
  {
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(dir + "/cats.DAT");
    t.Open();
    std::vector<uint8_t> rec(static_cast<size_t>(t.GetRecordSize()));
    for (int i = 1; i <= 8; ++i) {
      t.InitRecord(rec.data());
      Put(t, rec, 1, i);
      PutS(t, rec, 2, "category " + std::to_string(i));
      t.InsertRecord(rec.data());
    }
    t.Close();
  }
}

const std::map<std::string, std::string>& Statements() {
  static const std::map<std::string, std::string> statements = {
      {"point", "select * from items where id = 5000"},
      {"count", "select count(*) from items"},
      {"orderby", "select * from items order by qty"},
      {"joingroup",
       "select c.name, count(i.id), sum(i.qty) from items i inner join cats c on i.category = c.id group by c.name"},
  };
  return statements;
}

// Returns the exit status: 2 for an unknown statement name, 3 when Prepare fails, 4 when Execute
// fails or gives no cursor, 0 otherwise.
int Run(const std::string& dir, const std::string& which) {
  auto it = Statements().find(which);
  if (it == Statements().end()) return 2;
  // The name lookup is already done, so it stays out of the count.
  CALLGRIND_START_INSTRUMENTATION;
  long rows = 0;
  {
    // The block ends before collection stops, so the count takes in the whole life of the query:
    // prepare, execute, reading every row and destruction.
    TDataQuery query;
    query.SetDirectory(dir);
    if (query.Prepare(it->second) != 0) return 3;
    TDataFile* cursor = nullptr;
    if (query.Execute(cursor) != 0 || !cursor) return 4;
    std::vector<uint8_t> rec(static_cast<size_t>(cursor->GetRecordSize()));
    cursor->First();
    while (cursor->GetNextRecord(rec.data()) == 0) ++rows;
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  // Printed after collection stops to keep the formatting out of the count.
  std::printf("%s: %ld rows\n", which.c_str(), rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sql_probe make DIR ROWS | run DIR STATEMENT\n");
    return 2;
  }
  InitializeEngine();
  InitializeSqlServices();
  // Needs the session, so it follows InitializeEngine. The engine's private directory is the same
  // one that holds the tables.
  GetEngineSession()->PrivateDirectory = argv[2];
  int status = 0;
  if (std::strcmp(argv[1], "make") == 0)
    Make(argv[2], std::atoi(argv[3]));
  else
    status = Run(argv[2], argv[3]);
  // Run's query has been destroyed by now, so no query outlives the engine.
  ShutdownEngine();
  return status;
}
