// The care journal's start-up sequence over its five tables, through one
// temporary exclusive table component: create what is missing, repair what
// exists, then restructure every table to its definition; three starts in a
// row, the first with an older definition lacking each table's last field.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/field.h"
#include "components/table/database_fixture.h"
#include "platform/win1252.h"

namespace {

struct FieldSpec {
  const char* name;
  TFieldType type;
  int size;
  bool required;
};

struct TableSchema {
  const char* file;
  std::vector<FieldSpec> fields;
  const char* index;  // the secondary index, or nullptr
  const char* indexField;
};

const std::vector<TableSchema>& Schemas() {
  static const std::vector<TableSchema> schemas = {
      {"type1.dat",
       {{"RecordNum", ftAutoInc, 0, true}, {"JournalName", ftString, 250, false}, {"JournalDate", ftDate, 0, false},
        {"Category", ftString, 40, false}, {"Details", ftMemo, 0, false}, {"Type1Num", ftInteger, 0, false}},
       "JDate", "JournalDate"},
      {"type2.dat",
       {{"RecordNum", ftAutoInc, 0, true}, {"ActivityName", ftString, 250, false}, {"ActivityDate", ftDate, 0, false},
        {"Category", ftString, 40, false}, {"DueDate", ftDate, 0, false}, {"Done", ftBoolean, 0, false},
        {"Details", ftMemo, 0, false}, {"Type2Num", ftInteger, 0, false}},
       "ActDate", "ActivityDate"},
      {"type3.dat",
       {{"RecordNum", ftAutoInc, 0, true}, {"ResourceName", ftString, 250, false}, {"PhotoDate", ftDate, 0, false},
        {"Category", ftString, 40, false}, {"Details", ftMemo, 0, false}, {"Type3Num", ftInteger, 0, false},
        {"Pic", ftGraphic, 0, false}},
       "ResName", "ResourceName"},
      {"type4.dat",
       {{"RecordNum", ftAutoInc, 0, true}, {"LinkName", ftString, 250, false}, {"URL", ftString, 250, false},
        {"ParmURL", ftString, 250, false}, {"ParmPrefix", ftString, 30, false}, {"ParmSuffix", ftString, 30, false},
        {"URLSuffix", ftString, 60, false}, {"ParmSeparator", ftString, 20, false},
        {"IsDefaultStock", ftBoolean, 0, false}, {"Type4Num", ftInteger, 0, false}, {"pic", ftGraphic, 0, false},
        {"Category", ftString, 40, false}, {"Details", ftMemo, 0, false}},
       "Name", "LinkName"},
      {"defaults.dat",
       {{"RecordID", ftAutoInc, 0, false}, {"NextType1Num", ftInteger, 0, false},
        {"NextType2Num", ftInteger, 0, false}, {"NextType3Num", ftInteger, 0, false},
        {"NextType4Num", ftInteger, 0, false}},
       nullptr, nullptr},
  };
  return schemas;
}

class SchemaRoutine : public DatabaseTest {
 protected:
  // The file of the table, looked up without regard to case.
  bool TableExists(const std::string& file) {
    const std::vector<std::string> names = dir_.List();
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, file); });
  }

  static void SetIndexes(TVarnelTable& t, const TableSchema& s) {
    t.IndexDefs().Clear();
    t.IndexDefs().Add("", s.fields[0].name, {ixPrimary, ixUnique});
    if (s.index != nullptr) t.IndexDefs().Add(s.index, s.indexField, {ixCaseInsensitive});
  }

  // One start: every table created or repaired, then restructured; with
  // older, each table lacks its last field.
  void Start(bool older) {
    auto t = std::make_unique<TVarnelTable>(nullptr);
    for (const TableSchema& s : Schemas()) {
      const size_t count = s.fields.size() - (older ? 1 : 0);
      t->SetDatabaseName("Brevant");
      t->SetTableName(s.file);
      t->SetExclusive(true);
      if (!TableExists(s.file)) {
        t->FieldDefs().Clear();
        for (size_t i = 0; i < count; ++i)
          t->FieldDefs().Add(s.fields[i].name, s.fields[i].type, s.fields[i].size, s.fields[i].required);
        SetIndexes(*t, s);
        t->CreateTable();
        if (std::string(s.file) == "defaults.dat") {
          t->Open();
          t->Insert();
          for (size_t i = 1; i < count; ++i) t->FieldByName(s.fields[i].name)->SetAsInteger(999);
          t->Post();
          t->Close();
        }
      } else {
        t->RepairTable();
      }
      t->RestructureFieldDefs().Clear();
      for (size_t i = 0; i < count; ++i) {
        const FieldSpec& f = s.fields[i];
        t->RestructureFieldDefs().Add(f.name, f.type, f.size, f.required, "", "", "", "", static_cast<int>(i + 1));
      }
      SetIndexes(*t, s);
      t->RestructureTable(0, 0, 1, 0, false, "", "", 512);
    }
  }

  TVarnelTable* OpenShared(const std::string& file) {
    TVarnelTable* t = NewTable(file);
    t->Open();
    return t;
  }

  // Each row as "field=value;..." (NULL as "-"), pictures left out.
  std::vector<std::string> Dump(const std::string& file) {
    TVarnelTable* t = OpenShared(file);
    std::vector<std::string> rows;
    for (t->First(); !t->Eof(); t->Next()) {
      std::string row;
      for (int i = 0; i < t->FieldCount(); ++i) {
        TField* f = t->Fields()[i];
        if (f->DataType() == ftGraphic) continue;
        row += f->FieldName() + "=" + (f->IsNull() ? std::string("-") : f->AsString()) + ";";
      }
      rows.push_back(row);
    }
    delete t;
    return rows;
  }

  // The keeper's entries: two rows in each of the four record tables.
  void AddEntries() {
    for (int kind = 1; kind <= 4; ++kind) {
      const TableSchema& s = Schemas()[static_cast<size_t>(kind - 1)];
      TVarnelTable* t = OpenShared(s.file);
      for (const char* title : {"Angel care", "Barb tank"}) {
        t->Insert();
        t->FieldByName(s.fields[1].name)->SetAsString(title);
        t->FieldByName("Category")->SetAsString(title[0] == 'A' ? "Feeding" : "Tank");
        if (t->FindField("Details") != nullptr) t->FieldByName("Details")->SetAsString(std::string("About ") + title);
        t->Post();
      }
      delete t;
    }
  }

};

TEST_F(SchemaRoutine, ThreeStartsCreateMigrateAndKeepTheTables) {
  Start(true);
  for (const TableSchema& s : Schemas()) EXPECT_TRUE(TableExists(s.file)) << s.file;
  EXPECT_EQ(Dump("defaults.dat"),
            std::vector<std::string>{"RecordID=1;NextType1Num=999;NextType2Num=999;NextType3Num=999;"});
  AddEntries();
  std::vector<std::vector<std::string>> older;
  for (const TableSchema& s : Schemas()) older.push_back(Dump(s.file));

  // The second start brings each table to the full definition: the values
  // follow their field numbers and the new last field is NULL.
  Start(false);
  std::vector<std::vector<std::string>> migrated;
  for (size_t t = 0; t < Schemas().size(); ++t) {
    const TableSchema& s = Schemas()[t];
    migrated.push_back(Dump(s.file));
    SCOPED_TRACE(s.file);
    const FieldSpec& last = s.fields.back();
    const std::string added = last.type == ftGraphic ? "" : std::string(last.name) + "=-;";
    ASSERT_EQ(migrated[t].size(), older[t].size());
    for (size_t r = 0; r < older[t].size(); ++r) EXPECT_EQ(migrated[t][r], older[t][r] + added);
  }
  EXPECT_EQ(migrated[0].size(), 2u);

  // A third start with unchanged definitions changes no row.
  Start(false);
  for (size_t t = 0; t < Schemas().size(); ++t) EXPECT_EQ(Dump(Schemas()[t].file), migrated[t]) << Schemas()[t].file;

  // The tables open shared and answer a filter and a search.
  TVarnelTable* journal = OpenShared("type1.dat");
  journal->SetFilterText("Category = 'Tank'");
  journal->SetFiltered(true);
  ASSERT_FALSE(journal->Eof());
  EXPECT_EQ(journal->FieldByName("JournalName")->AsString(), "Barb tank");
  journal->Next();
  EXPECT_TRUE(journal->Eof());
  TVarnelTable* links = OpenShared("type4.dat");
  links->SetIndexName("Name");
  ASSERT_TRUE(links->Locate("LinkName", Variant("angel CARE"), {loCaseInsensitive}));
  EXPECT_EQ(links->FieldByName("Category")->AsString(), "Feeding");
  EXPECT_TRUE(links->FieldByName("Details")->IsNull());  // added by the second start
}

}  // namespace
