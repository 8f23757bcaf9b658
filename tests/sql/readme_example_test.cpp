// The example of the README, compiled and run as it stands there: the code
// between the two marker lines is the README's, line for line (the test
// command compares them).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/file_session.h"
#include "engine/table/data_file.h"
#include "sql/data_query.h"
#include "sql/sql_services.h"
#include "support/temp_dir.h"

namespace {

// Runs the example in folder; returns the names the SELECT gave.
std::vector<std::string> RunExample(const std::string& folder) {
  std::vector<std::string> names;
  // README example begin
  InitializeEngine();       // once, at the start of the program
  InitializeSqlServices();  // the SQL layer's services to the engine

  // A table "fish": an AutoInc key, a name and a length in cm.
  std::vector<FieldDescriptor> fields(3);
  fields[0].name = "Id";
  fields[0].type = fcInteger;
  fields[0].subtype = fsAutoInc;
  fields[1].name = "Name";
  fields[1].type = fcString;
  fields[1].declaredSize = 20;
  fields[2].name = "Length";
  fields[2].type = fcInteger;
  for (uint16_t n = 0; n < fields.size(); ++n) fields[n].fieldNumber = n + 1;
  std::vector<IndexDescriptor> indexes(1);  // the primary index, on Id
  indexes[0].unique = 1;
  indexes[0].fieldCount = 1;
  indexes[0].fieldNumbers[0] = 1;
  {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(folder + "/fish");
    table.CreateTable(0, 0, 0, 0, false, "", "", 512, fields, indexes);
  }

  // Rows: a record buffer, a value per field, then InsertRecord.
  {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(folder + "/fish");
    table.Open();
    std::vector<uint8_t> record(table.GetRecordSize());
    const std::pair<const char*, int32_t> rows[] = {{"Guppy", 4}, {"Neon tetra", 3}, {"Angelfish", 15}};
    for (const auto& [name, length] : rows) {
      table.InitRecord(record.data());
      ExpressionValue value;
      SetValueText(value, name);
      table.SetFieldValue(true, 2, record.data(), value.Value.data(), false);
      SetValueI32(value, length);
      table.SetFieldValue(true, 3, record.data(), value.Value.data(), false);
      table.InsertRecord(record.data());
    }
  }  // closing the table writes it

  // A SELECT: prepare, execute, walk the answer. Errors are raised as
  // EVarnelEngineError with the engine's status code.
  TDataQuery query;
  query.SetDirectory(folder);
  if (query.Prepare("SELECT Name FROM fish WHERE Length > 3 ORDER BY Name") != 0) return names;
  TDataFile* answer = nullptr;  // owned by the query
  if (query.Execute(answer) != 0) return names;
  std::vector<uint8_t> row(answer->GetRecordSize());
  answer->First();
  while (answer->GetNextRecord(row.data()) == 0) {
    ExpressionValue value;
    bool isNull = true;
    answer->GetFieldValue(true, 1, row.data(), value.Value.data(), isNull);
    names.emplace_back(GetValueText(value));  // "Angelfish", then "Guppy"
  }
  // README example end
  return names;
}

TEST(ReadmeExample, CreatesATableInsertsRowsAndSelectsFromIt) {
  testing_support::TempDir dir;
  EXPECT_EQ(RunExample(dir.Path("")), (std::vector<std::string>{"Angelfish", "Guppy"}));
  ShutdownEngine();
}

}  // namespace
