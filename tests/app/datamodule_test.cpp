// The data module's components and their properties, as every window
// finds them.
#include "journal_start_fixture.h"

#include <memory>

#include "classlib/dataset/data_source.h"
#include "classlib/string_list.h"
#include "components/query/varnel_query.h"
#include "components/session/database.h"

namespace app_testing {
namespace {

// Each test gets a newly built data module, and module_ deletes it before the base fixture is
// destroyed.
class DataModuleTest : public JournalStartTest {
 protected:
  DataModuleTest() : module_(new TDatamodule1(&Application())) {}

  struct Deleter {
    void operator()(TDatamodule1* module) const { delete module; }
  };
  std::unique_ptr<TDatamodule1, Deleter> module_;
};

// Creating the module is enough to connect the database; the test itself opens nothing.
TEST_F(DataModuleTest, TheDatabaseIsBrevantOnDataConnectedWhileLoading) {
  // The constructor has to publish the instance in the global Datamodule1, through which other
  // code reaches it.
  EXPECT_EQ(Datamodule1, module_.get());
  const TVarnelDatabase& db = *module_->BrevantDB;
  EXPECT_EQ(db.Name(), "BrevantDB");
  EXPECT_EQ(db.DatabaseName(), "Brevant");
  // A relative path, so which folder it means depends on the current directory.
  EXPECT_EQ(db.Directory(), "data");
  EXPECT_EQ(db.SessionName(), "Default");
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(Errors().empty());
}

// Checks the properties as the constructor leaves them, table by table, along with the data source
// tied to each.
TEST_F(DataModuleTest, TheTablesAndSourcesCarryTheirNamesAndLockSettings) {
  struct Case {
    TVarnelTable* table;
    const char* name;
    const char* table_name;
    const char* index_name;
    TDataSource* source;
    const char* source_name;
  };
  TDatamodule1& m = *module_;
  // Type4Table alone has an index set, and DefaultsTable has no data source, which its null
  // pointers say. Names are compared exactly, so the capitals in "defaults.DAT" count.
  const Case cases[] = {
      {m.Type1Table, "Type1Table", "type1.dat", "", m.Type1Source, "Type1Source"},
      {m.Type2Table, "Type2Table", "type2.dat", "", m.Type2Source, "Type2Source"},
      {m.Type3Table, "Type3Table", "type3.dat", "", m.Type3Source, "Type3Source"},
      {m.Type4Table, "Type4Table", "type4.dat", "Name", m.Type4Source, "Type4Source"},
      {m.DefaultsTable, "DefaultsTable", "defaults.DAT", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.table->Name(), c.name);
    EXPECT_EQ(c.table->DatabaseName(), "Brevant");
    EXPECT_EQ(c.table->TableName(), c.table_name);
    EXPECT_EQ(c.table->IndexName(), c.index_name);
    EXPECT_EQ(c.table->LockRetryCount(), 15);
    EXPECT_EQ(c.table->LockWaitTime(), 100);
    // A connected database doesn't open its tables: whoever uses one has to open it.
    EXPECT_FALSE(c.table->Active());
    if (c.source != nullptr) {
      EXPECT_EQ(c.source->Name(), c.source_name);
      // Compares pointers: the source must be tied to this very table, not to another of the same
      // name.
      EXPECT_EQ(c.source->DataSet(), c.table);
    }
  }
}

// The report and graph queries carry their text from the start, while StandardUpdateQuery starts
// out empty.
TEST_F(DataModuleTest, TheQueriesCarryTheirTextsAndLockSettings) {
  TDatamodule1& m = *module_;
  const struct {
    TVarnelQuery* query;
    const char* name;
    const char* sql;
  } cases[] = {
      {m.StandardUpdateQuery, "StandardUpdateQuery", ""},
      {m.Type1ReportQuery, "Type1ReportQuery", "select * from type1"},
      {m.Type2ReportQuery, "Type2ReportQuery", "select * from type2"},
      {m.Type3ReportQuery, "Type3ReportQuery", "select * from type3"},
      {m.Type4ReportQuery, "Type4ReportQuery", "select * from type4"},
      {m.Type1GraphQuery, "Type1GraphQuery", "select category, count(type1num) from type1 group by category"},
      {m.Type2GraphQuery, "Type2GraphQuery", "select category, count(type2num) from type2 group by category"},
      {m.Type4GraphQuery, "Type4GraphQuery", "select category, count(type4num) from type4 group by category"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.query->Name(), c.name);
    EXPECT_EQ(c.query->DatabaseName(), "Brevant");
    const std::string text = c.query->SQL().Count() == 0 ? "" : c.query->SQL().Strings(0);
    EXPECT_EQ(text, c.sql);
    // StandardUpdateQuery is the only one expected to ask for a live result; the report and graph
    // queries must not.
    EXPECT_EQ(c.query->RequestLive, c.query == m.StandardUpdateQuery);
    EXPECT_EQ(c.query->LockRetryCount(), 15);
    EXPECT_EQ(c.query->LockWaitTime(), 100);
  }
}

// The fields are read while the tables are still closed, which works only if they were created
// with the module and not on opening.
TEST_F(DataModuleTest, ThePhotoAndLinkTablesHavePersistentFieldsInTheirStoredOrder) {
  const struct {
    TVarnelTable* table;
    std::vector<std::string> fields;
  } cases[] = {
      {module_->Type3Table, {"RecordNum", "ResourceName", "PhotoDate", "Category", "Details", "Type3Num", "Pic"}},
      {module_->Type4Table,
       {"RecordNum", "LinkName", "URL", "ParmURL", "ParmPrefix", "ParmSuffix", "URLSuffix", "ParmSeparator",
        "IsDefaultStock", "Type4Num", "pic", "Category", "Details"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name());
    std::vector<std::string> names;
    for (int i = 0; i < c.table->FieldCount(); ++i) {
      TField* field = c.table->Fields()[i];
      names.push_back(field->FieldName());
      // The module owns the fields, not the table they belong to.
      EXPECT_EQ(field->Owner(), module_.get());
      // A field's component name is the table's name and the field's together, as in
      // "Type3TableRecordNum".
      EXPECT_EQ(field->Name(), c.table->Name() + field->FieldName());
    }
    // Comparing whole lists catches a missing, an extra and a misplaced field alike; "pic" and
    // "Pic" differ by table.
    EXPECT_EQ(names, c.fields);
    c.table->Open();  // the persistent fields bind to the stored ones
    // Asked only once the table is open, so it also shows that the bound field can still be found
    // by name.
    EXPECT_EQ(c.table->FieldByName("RecordNum")->Required(), true);
    c.table->Close();
  }
}

}  // namespace
}  // namespace app_testing
