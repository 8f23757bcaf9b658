// The README's example of the data-access components, compiled and run:
// keep the body of ReadmeExample and the README's code block the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "classlib/dataset/field.h"
#include "components/query/varnel_query.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/session/components_fixture.h"
#include "components/session/session_unit.h"
#include "components/table/varnel_table.h"
#include "engine/data_file.h"
#include "support/temp_dir.h"

namespace {

void ReadmeExample(const std::string& folder, std::ostream& out) {
  Session()->SetActive(true);  // the default session starts the engine

  {  // a table made by the engine: a record ID, a title and a number
    std::vector<FieldDescriptor> fields(3);
    fields[0].fieldNumber = 1, fields[0].name = "RecordNum", fields[0].type = fcInteger;
    fields[0].subtype = fsAutoInc;
    fields[1].fieldNumber = 2, fields[1].name = "JournalName", fields[1].type = fcString;
    fields[1].declaredSize = 250;
    fields[2].fieldNumber = 3, fields[2].name = "Type1Num", fields[2].type = fcInteger;
    std::vector<IndexDescriptor> indexes(1);  // the primary index on the record ID
    indexes[0].unique = true;
    indexes[0].fieldNumbers[0] = 1;
    TDataFile maker;
    maker.SetExclusive(true);
    maker.SetFileName(folder + "/type1.dat");
    maker.CreateTable(0, 0, 1, 0, false, "", "", 512, fields, indexes);
  }

  TComponent owner(nullptr);  // frees the components below
  auto* db = new TVarnelDatabase(&owner);
  db->SetDatabaseName("Notes");
  db->SetDirectory(folder);

  auto* table = new TVarnelTable(&owner);
  table->SetDatabaseName("Notes");
  table->SetTableName("type1.dat");
  table->Open();
  const char* titles[] = {"Water change", "New plant", "Feeding"};
  for (int i = 0; i < 3; ++i) {
    table->Insert();
    table->FieldByName("JournalName")->SetAsString(titles[i]);
    table->FieldByName("Type1Num")->SetAsInteger(999 + i);
    table->Post();
  }
  table->Close();

  auto* query = new TVarnelQuery(&owner);
  query->SetDatabaseName("Notes");
  query->SQL().Add("select journalname from type1 where type1num >= :first order by journalname");
  query->ParamByName("first")->SetAsInteger(1000);
  query->Open();  // runs the statement; the answer is a temporary table
  for (query->First(); !query->Eof(); query->Next())
    out << query->FieldByName("journalname")->AsString() << "\n";
  query->Close();  // frees the statement and deletes the answer
}

class ReadmeExampleTest : public ComponentsTest {};

TEST_F(ReadmeExampleTest, RunsAndPrintsTheSelectedTitles) {
  testing_support::TempDir dir;
  Session()->SetPrivateDir(dir.path());
  std::ostringstream out;
  ReadmeExample(dir.path(), out);
  EXPECT_EQ(out.str(), "Feeding\nNew plant\n");
}

}  // namespace
