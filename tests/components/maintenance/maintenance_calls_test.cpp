// Create, restructure, repair and empty on a temporary exclusive cursor,
// against tables on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/index_def.h"
#include "components/maintenance/maintenance_calls.h"
#include "components/maintenance/restructure_field_defs.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/varnel_engine_error.h"
#include "support/engine_tables.h"
#include "support/temp_dir.h"

namespace {

// Runs create, restructure, repair and empty on a real table in a temporary folder and judges them
// by what is on disk afterwards. Each operation gets a maintenance cursor that has not been
// opened, while the helpers that insert and read rows open and close a cursor of their own,
// because maintenance is refused while the table is open elsewhere. Contents are compared as rows
// of text, untouched tables by a snapshot of their files, and rewritten ones by files with "BK" in
// their names. The engine is started before each test body and shut down after it.
class MaintenanceOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { InitializeEngine(); }
  void TearDown() override { ShutdownEngine(); }

  // In a call such as CreateTableFiles(*Cursor(), ...) the temporary lives to the end of that
  // statement, so the cursor is gone before the next one opens the table. Tests that look at the
  // cursor afterwards keep it in a variable.
  std::unique_ptr<TDataFile> Cursor() { return NewMaintenanceCursor(nullptr, {dir_.Path("type2.dat")}); }

  // RecordNum (auto-increment), Name (20), Qty under the primary index on RecordNum.
  void CreateJournal() {
    // The order of the Add calls gives the field numbers that Insert relies on: Name is 2 and Qty
    // is 3.
    TFieldDefs fields(nullptr);
    fields.Add("RecordNum", ftAutoInc, 0, true);
    fields.Add("Name", ftString, 20);
    fields.Add("Qty", ftInteger);
    TIndexDefs indexes(nullptr);
    indexes.Add("", "RecordNum", {ixPrimary, ixUnique});
    indexes.Add("ByName", "Name", {ixCaseInsensitive});
    CreateTableFiles(*Cursor(), fields, indexes);
  }
  // The journal's definition for a restructure, as CreateJournal made it.
  static void JournalDefinition(TRestructureFieldDefs& defs, TIndexDefs& indexes) {
    // The last argument is the field number that ties a definition to an existing column. These
    // must agree with the order in CreateJournal, or a restructure would carry values into the
    // wrong field.
    defs.Add("RecordNum", ftAutoInc, 0, true, "", "", "", "", 1);
    defs.Add("Name", ftString, 20, false, "", "", "", "", 2);
    defs.Add("Qty", ftInteger, 0, false, "", "", "", "", 3);
    indexes.Add("", "RecordNum", {ixPrimary, ixUnique});
    indexes.Add("ByName", "Name", {ixCaseInsensitive});
  }

  // Leaves RecordNum unset, so the engine numbers the rows 1, 2 and so on in the order of the
  // calls.
  void Insert(const std::string& name, int32_t qty) {
    TDataFile t;
    t.SetFileName(dir_.Path("type2.dat"));
    t.Open();
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    t.InitRecord(buffer.data());
    // The zero fill ends the copied text, so name has to be shorter than 256 bytes.
    std::vector<uint8_t> text(256, 0);
    std::memcpy(text.data(), name.data(), name.size());
    t.SetFieldValue(true, 2, buffer.data(), text.data(), false);
    uint8_t q[4];
    le::PutI32(q, qty);
    t.SetFieldValue(true, 3, buffer.data(), q, false);
    t.InsertRecord(buffer.data());
    // Closed here because a table still open makes the maintenance calls fail with 11013.
    t.Close();
  }

  // Each row as "field=value;..." in primary-key order; NULL shown as "-".
  std::vector<std::string> Rows() {
    TDataFile t;
    t.SetFileName(dir_.Path("type2.dat"));
    t.Open();
    std::vector<std::string> rows;
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    t.First();
    // Zero means a record was read; any other result ends the loop.
    while (t.GetNextRecord(buffer.data()) == 0) {
      std::string row;
      for (uint16_t n = 1; n <= t.FieldCount(); ++n) {
        const FieldDescriptor& f = t.GetFieldDesc(true, n);
        std::vector<uint8_t> value(256, 0);
        bool isNull = true;
        t.GetFieldValue(true, n, buffer.data(), value.data(), isNull);
        std::string shown = "-";
        if (!isNull && f.type == fcString) shown = reinterpret_cast<const char*>(value.data());
        // RecordNum comes through here too, as an auto-increment field has the integer type. A
        // type outside these three branches would show "-" even with a value.
        if (!isNull && f.type == fcInteger) shown = std::to_string(le::GetI32(value.data()));
        if (!isNull && f.type == fcBoolean) shown = le::GetU16(value.data()) ? "T" : "F";
        row += f.name + "=" + shown + ";";
      }
      rows.push_back(row);
    }
    t.Close();
    return rows;
  }

  std::map<std::string, std::string> Files() { return dir_.TableFiles(); }

  // The test framework builds a new fixture for each test, so no table carries over from one to
  // the next. As a member, the folder outlives the engine shutdown in TearDown.
  testing_support::TempDir dir_;
};

TEST_F(MaintenanceOnDisk, RefusedDefinitionsCreateNoFile) {
  const struct {
    const char* what;
    std::function<void(TFieldDefs&, TIndexDefs&)> define;
  } cases[] = {
      {"string of size 300", [](TFieldDefs& f, TIndexDefs&) { f.Add("S", ftString, 300); }},
      {"fixed char", [](TFieldDefs& f, TIndexDefs&) { f.Add("F", ftFixedChar, 10); }},
      {"wide string", [](TFieldDefs& f, TIndexDefs&) { f.Add("W", ftWideString, 10); }},
      {"unknown index field", [](TFieldDefs&, TIndexDefs& i) { i.Add("X", "Nope", {}); }},
      {"17 index fields",
       [](TFieldDefs& f, TIndexDefs& i) {
         // Id and F1 to F16 make 17 key fields, one more than an index may have. All of them
         // exist, so the count is the only reason to refuse.
         std::string names = "Id";
         for (int n = 1; n <= 16; ++n) f.Add("F" + std::to_string(n), ftInteger), names += ";F" + std::to_string(n);
         i.Add("Wide", names, {});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a valid field and primary index, so the error can only come from what
    // define adds.
    TFieldDefs fields(nullptr);
    fields.Add("Id", ftInteger, 0, true);
    TIndexDefs indexes(nullptr);
    indexes.Add("", "Id", {ixPrimary, ixUnique});
    c.define(fields, indexes);
    EXPECT_THROW(CreateTableFiles(*Cursor(), fields, indexes), EDatabaseError);
    EXPECT_TRUE(dir_.List().empty());
  }
}

TEST_F(MaintenanceOnDisk, RestructureCarriesValuesByFieldNumberAndANewFieldStartsNull) {
  // The table as an older version of the program made it: without Qty.
  TFieldDefs old(nullptr);
  old.Add("RecordNum", ftAutoInc, 0, true);
  old.Add("Name", ftString, 20);
  TIndexDefs oldIndexes(nullptr);
  oldIndexes.Add("", "RecordNum", {ixPrimary, ixUnique});
  CreateTableFiles(*Cursor(), old, oldIndexes);
  {
    // The inner block ends this cursor before the restructure, which needs the table to itself.
    TDataFile t;
    t.SetFileName(dir_.Path("type2.dat"));
    t.Open();
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    for (const char* name : {"Guppy", "Zelvo"}) {
      t.InitRecord(buffer.data());
      std::vector<uint8_t> text(256, 0);
      std::memcpy(text.data(), name, std::strlen(name));
      t.SetFieldValue(true, 2, buffer.data(), text.data(), false);
      t.InsertRecord(buffer.data());
    }
  }
  TRestructureFieldDefs defs;
  TIndexDefs indexes(nullptr);
  JournalDefinition(defs, indexes);
  TRestructureOptions options;  // 0, 0, 1, 0, not encrypted, no password or description, 512
  // Numbers 1 and 2 find their old columns and keep their values. Number 3 has none, so Qty is
  // NULL in both rows.
  RestructureTableFiles(*Cursor(), options, defs, indexes, nullptr, nullptr, nullptr);
  const std::vector<std::string> expected = {"RecordNum=1;Name=Guppy;Qty=-;", "RecordNum=2;Name=Zelvo;Qty=-;"};
  EXPECT_EQ(Rows(), expected);

  // Unchanged definitions again: every row and every file as it was, no backup made.
  for (const std::string& name : dir_.List())
    if (name.find("BK") != std::string::npos) std::remove(dir_.Path(name).c_str());
  // The backups of the first run were removed just above, so a "BK" file found after this call
  // could only come from this one.
  RestructureTableFiles(*Cursor(), options, defs, indexes, nullptr, nullptr, nullptr);
  EXPECT_EQ(Rows(), expected);
  for (const std::string& name : dir_.List()) EXPECT_EQ(name.find("BK"), std::string::npos) << name;
}

TEST_F(MaintenanceOnDisk, ANewDescriptionAloneRewritesNoRecord) {
  CreateJournal();
  Insert("Guppy", 3);
  TRestructureFieldDefs defs;
  TIndexDefs indexes(nullptr);
  JournalDefinition(defs, indexes);
  // Name, type, size and number all stay the same, so only the stored definition has to change.
  defs.Find("Qty")->Description = "how many";
  RestructureTableFiles(*Cursor(), {}, defs, indexes, nullptr, nullptr, nullptr);
  for (const std::string& name : dir_.List()) EXPECT_EQ(name.find("BK"), std::string::npos) << name;
  // A newly opened cursor reads the description back from the table, not from the definitions in
  // memory.
  TDataFile t;
  t.SetFileName(dir_.Path("type2.dat"));
  t.Open();
  EXPECT_EQ(t.GetFieldDesc(false, 3).description, "how many");
}

TEST_F(MaintenanceOnDisk, ARestructureStoppedByItsDataLossHandlerLeavesTheTableAsItWas) {
  CreateJournal();
  Insert("Guppy", 3);
  const auto before = Files();
  TRestructureFieldDefs defs;
  TIndexDefs indexes(nullptr);
  JournalDefinition(defs, indexes);
  // Delete takes a position counted from 0, so 2 is the third definition, field number 3.
  defs.Delete(2);  // Qty dropped: its values would be lost
  void* sender = nullptr;
  auto cursor = Cursor();
  // Clearing go refuses the loss, and the restructure then ends with engine error 9733 instead of
  // returning normally.
  const TDataLostEvent stop = [&](void* s, TDataLossCause, bool& go, bool&) {
    sender = s;
    go = false;
  };
  EXPECT_EQ(EngineErrorCodeOf([&] { RestructureTableFiles(*cursor, {}, defs, indexes, nullptr, nullptr, stop); }),
            9733);
  EXPECT_EQ(sender, cursor.get());
  // The handler must be taken off the cursor even when the call raises, since it refers to local
  // variables of its caller.
  EXPECT_FALSE(cursor->OnDataLost);
  EXPECT_EQ(Files(), before);
}

TEST_F(MaintenanceOnDisk, RepairReportsProgressWithTheCursorAsSender) {
  CreateJournal();
  Insert("Guppy", 3);
  Insert("Zelvo", 4);
  auto cursor = Cursor();
  std::vector<void*> senders;
  RepairTableFiles(*cursor, nullptr, [&](void* s, int32_t, uint16_t) { senders.push_back(s); });
  // Without at least one report the loop below would check nothing and still pass.
  ASSERT_FALSE(senders.empty());
  for (void* s : senders) EXPECT_EQ(s, cursor.get());
  EXPECT_FALSE(cursor->OnRepairProgress);
  EXPECT_FALSE(cursor->IsOpen());
  // Reading the rows also shows that the repair gave up its hold on the table and kept both
  // records.
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(MaintenanceOnDisk, EmptyingAClosedTableLeavesItClosedAndEmpty) {
  CreateJournal();
  Insert("Guppy", 3);
  auto cursor = Cursor();
  EmptyTableFiles(*cursor, nullptr);
  EXPECT_FALSE(cursor->IsOpen());
  // Rows opens the table again, so this shows that the file still works as a table and not just
  // that its records are gone.
  EXPECT_TRUE(Rows().empty());
}

TEST_F(MaintenanceOnDisk, ATableOpenElsewhereIsNeitherRepairedRestructuredNorEmptied) {
  CreateJournal();
  Insert("Guppy", 3);
  TDataFile other;
  other.SetFileName(dir_.Path("type2.dat"));
  // This cursor stays open through all three attempts, which is what makes each of them fail with
  // 11013.
  other.Open();
  const auto before = Files();
  TRestructureFieldDefs defs;
  TIndexDefs indexes(nullptr);
  JournalDefinition(defs, indexes);
  // A real change from 20 to 30, so that the restructure has work to do and cannot succeed merely
  // by finding nothing different.
  defs.Find("Name")->Size = 30;
  EXPECT_EQ(EngineErrorCodeOf([&] { RepairTableFiles(*Cursor(), nullptr, nullptr); }), 11013);
  EXPECT_EQ(EngineErrorCodeOf([&] { RestructureTableFiles(*Cursor(), {}, defs, indexes, nullptr, nullptr, nullptr); }),
            11013);
  EXPECT_EQ(EngineErrorCodeOf([&] { EmptyTableFiles(*Cursor(), nullptr); }), 11013);
  EXPECT_EQ(Files(), before);
}

}  // namespace
