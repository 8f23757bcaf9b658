#include "app/schema/create_data_tables.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/data/datamodule.h"
#include "app/schema/table_schema.h"
#include "classlib/application.h"
#include "classlib/dataset/field.h"
#include "components/maintenance/restructure_field_defs.h"
#include "components/session/database.h"
#include "components/table/varnel_table.h"
#include "engine/repair/table_swap.h"
#include "platform/file_system.h"

void DefineTableFields(TVarnelTable& table, const JournalTableSpec& spec) {
  table.FieldDefs().Clear();
  for (const JournalFieldSpec& field : spec.Fields) {
    table.FieldDefs().Add(field.Name, field.Type, field.Size, field.Required);
  }
}

void DefineTableIndexes(TVarnelTable& table, const JournalTableSpec& spec) {
  table.IndexDefs().Clear();
  for (const JournalIndexSpec& index : spec.Indexes) {
    table.IndexDefs().Add(index.Name, index.Fields, index.Options);
  }
}

void DefineTableRestructure(TVarnelTable& table, const JournalTableSpec& spec) {
  TRestructureFieldDefs& defs = table.RestructureFieldDefs();
  defs.Clear();
  int number = 0;
  for (const JournalFieldSpec& field : spec.Fields) {
    defs.Add(field.Name, field.Type, field.Size, field.Required, "", "", "", "", ++number);
  }
}

namespace {

// The counter table's one row: when the table holds none, a row with all
// four counters at the first-run mark.
void EnsureCounterRow(TVarnelTable& table) {
  table.Open();
  if (table.IsEmpty()) {
    table.Insert();
    for (const char* name : kCounterFields) table.FieldByName(name)->SetAsInteger(kFirstRunCounter);
    table.Post();
  }
  table.Close();
}

// Frees the component on the way out.
struct ComponentDeleter {
  void operator()(TVarnelTable* table) const { delete table; }
};

}  // namespace

void CreateDataTables() {
  const std::string current = platform::CurrentDirectory();
  std::error_code ignored;
  std::filesystem::create_directory(current + "/data", ignored);

  std::unique_ptr<TVarnelTable, ComponentDeleter> table(new TVarnelTable(&Application()));
  for (const JournalTableSpec& spec : JournalTables()) {
    table->SetDatabaseName("Brevant");
    table->SetTableName(spec.TableName);
    table->SetExclusive(true);
    const std::string path = current + "/" + Datamodule1->BrevantDB->Directory() + "/" + table->TableName();
    if (!TableExists(path)) {
      DefineTableFields(*table, spec);
      DefineTableIndexes(*table, spec);
      table->CreateTable();
      if (spec.Counters) EnsureCounterRow(*table);
    } else {
      table->RepairTable();
    }
    DefineTableRestructure(*table, spec);
    DefineTableIndexes(*table, spec);
    table->RestructureTable(0, 0, 1, 0, false, "", "", 512);
    // A start stopped between creating the counter table and posting its
    // row would otherwise leave no first run and no row to count in.
    if (spec.Counters) EnsureCounterRow(*table);
  }
}
