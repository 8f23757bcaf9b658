// The table component's maintenance calls: create, empty, repair and
// restructure through the component, each leaving it closed (or open, for
// emptying an open table), no cursor behind and the database released.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "classlib/dataset/integer_field.h"
#include "classlib/dataset/string_field.h"
#include "classlib/db_consts.h"
#include "components/session/session_tables.h"
#include "components/table/database_fixture.h"
#include "engine/file_session.h"
#include "support/child_process.h"

namespace {

// Drives one table component over type2.dat and checks both the result of each call and the state
// it leaves on the component. Define fills the field and index definitions that CreateTable reads,
// while DefineRestructure fills the separate restructure list; both share DefineIndexes.
// CreateWithRows is the usual starting point, after which a test makes its call and reopens the
// table to read what was stored. Refusals are recognised by message or engine code, and the files
// or the row count show that nothing changed.
class TableMaintenance : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Only the name is given here. No file exists until a test creates one, which is why the
    // refusal tests can expect an empty directory.
    table_ = NewTable("type2.dat");
  }

  // RecordNum (auto-increment), Name (20), Qty, Notes (memo); primary on
  // RecordNum and "ByName" on Name.
  static void Define(TVarnelTable& t) {
    // Clearing first lets Define be called again on the same component; the loop over refused
    // definitions relies on it to drop the field that the previous case added.
    t.FieldDefs().Clear();
    t.FieldDefs().Add("RecordNum", ftAutoInc, 0, true);
    t.FieldDefs().Add("Name", ftString, 20);
    t.FieldDefs().Add("Qty", ftInteger);
    t.FieldDefs().Add("Notes", ftMemo);
    DefineIndexes(t);
  }
  static void DefineIndexes(TVarnelTable& t) {
    // CreateWithRows followed by DefineRestructure runs this twice on one component, so without
    // the clearing both indexes would be defined twice.
    t.IndexDefs().Clear();
    t.IndexDefs().Add("", "RecordNum", {ixPrimary, ixUnique});
    t.IndexDefs().Add("ByName", "Name", {ixCaseInsensitive});
  }
  static void DefineRestructure(TVarnelTable& t) {
    t.RestructureFieldDefs().Clear();
    // The last argument is the number of the existing field whose values this one takes, not its
    // place in the new table. Numbers 1 to 4 in order describe the table as Define made it, and
    // tests then alter this list.
    t.RestructureFieldDefs().Add("RecordNum", ftAutoInc, 0, true, "", "", "", "", 1);
    t.RestructureFieldDefs().Add("Name", ftString, 20, false, "", "", "", "", 2);
    t.RestructureFieldDefs().Add("Qty", ftInteger, 0, false, "", "", "", "", 3);
    t.RestructureFieldDefs().Add("Notes", ftMemo, 0, false, "", "", "", "", 4);
    DefineIndexes(t);
  }

  // The table made and holding rows Guppy 3 and Zelvo 4 with notes; the
  // component closed.
  void CreateWithRows() {
    Define(*table_);
    table_->CreateTable();
    table_->Open();
    // RecordNum is left unset because the auto-increment field numbers the rows itself. Guppy
    // therefore comes first in primary order, and tests read it as the first row.
    for (auto [name, qty] : {std::pair<const char*, int>{"Guppy", 3}, {"Zelvo", 4}}) {
      table_->Insert();
      table_->FieldByName("Name")->SetAsString(name);
      table_->FieldByName("Qty")->SetAsInteger(qty);
      table_->FieldByName("Notes")->SetAsString(std::string("Notes on ") + name);
      table_->Post();
    }
    // Create, repair and restructure refuse an open component, so the rows are left behind a
    // closed one; a test that needs it open opens it again in the mode it wants.
    table_->Close();
  }

  // A snapshot with one entry per file, taken before a refused call and compared afterwards.
  std::map<std::string, std::string> Files() { return dir_.TableFiles(); }

  // The component as every maintenance call must leave it.
  void ExpectReleased(TVarnelTable& t) {
    // While a call runs, the component holds the database under the dbfMaintenance flag, as the
    // repair test observes. Zero flags and a null database show that this hold was given back,
    // also when the call ended in an exception.
    EXPECT_EQ(t.DBFlags(), 0);
    EXPECT_EQ(t.Database(), nullptr);
    EXPECT_EQ(t.Handle(), nullptr);
  }

  TVarnelTable* table_ = nullptr;  // owned by root_
};

TEST_F(TableMaintenance, CreateTableMakesTheTableTheDefinitionsDescribe) {
  Define(*table_);
  table_->CreateTable();
  ExpectReleased(*table_);
  EXPECT_FALSE(table_->Active());
  table_->Open();
  ASSERT_EQ(table_->FieldDefs().Count(), 4);
  EXPECT_EQ(table_->FieldDefs().Items(3)->DataType, ftMemo);
  EXPECT_EQ(table_->FieldDefs().Items(0)->DataType, ftAutoInc);
  EXPECT_EQ(table_->FieldDefs().Items(1)->Size, 20);
  // Index definitions are brought up to date by this separate call. The primary index with the
  // empty name is item 0, so ByName is item 1.
  table_->UpdateIndexDefs();
  ASSERT_EQ(table_->IndexDefs().Count(), 2);
  EXPECT_EQ(table_->IndexDefs().Items(1)->Name, "ByName");
  EXPECT_EQ(table_->IndexDefs().Items(1)->Fields, "Name");
  EXPECT_TRUE(table_->IndexDefs().Items(1)->Options.Contains(ixCaseInsensitive));
}

// With FieldDefs empty, CreateTable derives the definitions from the field objects attached to the
// component, here two of them with Name 30 characters long.
TEST_F(TableMaintenance, CreateTableWithoutFieldDefsTakesThePersistentFields) {
  auto* id = new TAutoIncField(table_);
  id->SetFieldName("RecordNum");
  id->SetRequired(true);
  id->SetDataSet(table_);
  auto* name = new TStringField(table_);
  name->SetFieldName("Name");
  name->SetSize(30);
  name->SetDataSet(table_);
  // Indexes are not derived from the field objects and must still be defined; a definition without
  // any index is refused, as the next test shows.
  DefineIndexes(*table_);
  table_->CreateTable();
  ASSERT_EQ(table_->FieldDefs().Count(), 2);
  table_->Open();
  EXPECT_EQ(table_->FieldByName("Name")->Size(), 30);
  table_->Insert();
  table_->FieldByName("Name")->SetAsString("Zelvo");
  table_->Post();
  EXPECT_EQ(table_->RecordCount(), 1);
}

// Each case spoils a valid definition in one way. FieldDefs and IndexDefs accept the bad entry,
// and the refusal comes from CreateTable, before it makes any file.
TEST_F(TableMaintenance, RefusedDefinitionsTouchNoFileAndLeaveTheComponentAsItWas) {
  const struct {
    const char* what;
    std::function<void(TVarnelTable&)> define;
  } cases[] = {
      {"string of size 300", [](TVarnelTable& t) { t.FieldDefs().Add("Long", ftString, 300); }},
      {"decimals 9", [](TVarnelTable& t) { t.FieldDefs().Add("Price", ftBCD, 9); }},
      {"fixed char", [](TVarnelTable& t) { t.FieldDefs().Add("Tag", ftFixedChar, 10); }},
      {"17 index fields",
       [](TVarnelTable& t) {
         // RecordNum and F1 to F16 make 17 names. The added fields are plain integers that exist
         // in the table, so only the width of the index can cause the refusal.
         std::string names = "RecordNum";
         for (int n = 1; n <= 16; ++n) {
           t.FieldDefs().Add("F" + std::to_string(n), ftInteger);
           names += ";F" + std::to_string(n);
         }
         t.IndexDefs().Add("Wide", names, {});
       }},
      {"unknown index field", [](TVarnelTable& t) { t.IndexDefs().Add("ByNope", "Nope", {}); }},
      {"no index", [](TVarnelTable& t) { t.IndexDefs().Clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Define(*table_);
    c.define(*table_);
    EXPECT_ANY_THROW(table_->CreateTable());
    EXPECT_TRUE(dir_.List().empty());
    ExpectReleased(*table_);
    EXPECT_FALSE(table_->Active());
  }
}

// Unlike FieldDefs, the restructure list checks an entry as it is added, so a bad one throws here
// and not later in RestructureTable.
TEST_F(TableMaintenance, RestructureDefinitionsOutOfRangeAreRefusedWhenAdded) {
  TRestructureFieldDefs& defs = table_->RestructureFieldDefs();
  EXPECT_THROW(defs.Add("Name", ftString, 300, false, "", "", "", "", 2), EDatabaseError);
  EXPECT_THROW(defs.Add("Tag", ftFixedChar, 10, false, "", "", "", "", 2), EDatabaseError);
  // Cut to 16 bits, 65537 would become 1, the number of RecordNum, so the range has to be checked
  // on the full value.
  EXPECT_THROW(defs.Add("Qty", ftInteger, 0, false, "", "", "", "", 65537), EDatabaseError);
  EXPECT_THROW(defs.Add("Qty", ftInteger, 0, false, std::string(51, '1'), "", "", "", 3), EDatabaseError);
  // A refused entry must not stay behind half added, or a later restructure would pick it up.
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(defs.Table(), table_);
}

TEST_F(TableMaintenance, MaintenanceOfAnOpenTableIsRefused) {
  CreateWithRows();
  table_->Open();
  // Valid restructure definitions are supplied so that the open table is the only reason left for
  // a refusal.
  DefineRestructure(*table_);
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { table_->CreateTable(); }, [&] { table_->RepairTable(); },
           [&] { table_->RestructureTable(0, 0, 1, 0, false, "", "", 512); }}) {
    EXPECT_EQ(DatabaseErrorOf(call), dbconsts::SDataSetOpen);
    EXPECT_TRUE(table_->Active());
    EXPECT_EQ(table_->RecordCount(), 2);
  }
}

TEST_F(TableMaintenance, AMissingTableNameIsRefusedBeforeAnyFile) {
  table_->SetTableName("");
  Define(*table_);
  EXPECT_EQ(DatabaseErrorOf([&] { table_->CreateTable(); }), "Missing table name.");
  EXPECT_EQ(DatabaseErrorOf([&] { table_->RepairTable(); }), "Missing table name.");
  EXPECT_EQ(DatabaseErrorOf([&] { table_->EmptyTable(); }), "Missing table name.");
  EXPECT_TRUE(dir_.List().empty());
  ExpectReleased(*table_);
}

TEST_F(TableMaintenance, EmptyingAClosedTableLeavesItClosedAndEmpty) {
  CreateWithRows();
  table_->EmptyTable();
  EXPECT_FALSE(table_->Active());
  ExpectReleased(*table_);
  // The component is closed after the call, so reopening it shows that the rows are gone from the
  // table itself.
  table_->Open();
  EXPECT_TRUE(table_->IsEmpty());
}

TEST_F(TableMaintenance, EmptyingAnExclusiveOpenTableKeepsItOpenAndEmpty) {
  CreateWithRows();
  // Emptying an open table needs exclusive use, which is chosen before Open; the next test shows
  // the refusal of a shared one.
  table_->SetExclusive(true);
  table_->Open();
  // An edit is left unposted when the table is emptied. It must not survive the call, since its
  // row is gone, so the state has to be back at dsBrowse.
  table_->Edit();
  table_->FieldByName("Qty")->SetAsInteger(9);
  table_->EmptyTable();
  EXPECT_TRUE(table_->Active());
  EXPECT_EQ(table_->State(), dsBrowse);
  EXPECT_TRUE(table_->IsEmpty());
  EXPECT_TRUE(table_->Eof());
  // Inserting through the same open component shows that its cursor still works on the emptied
  // table, and the count of 1 that no old row came back.
  table_->Insert();
  table_->FieldByName("Name")->SetAsString("Betta");
  table_->Post();
  table_->First();
  EXPECT_EQ(table_->FieldByName("Name")->AsString(), "Betta");
  EXPECT_EQ(table_->RecordCount(), 1);
}

TEST_F(TableMaintenance, EmptyingASharedOpenTableIsRefusedWith10253) {
  CreateWithRows();
  table_->Open();
  EXPECT_EQ(EngineErrorCodeOf([&] { table_->EmptyTable(); }), 10253);
  EXPECT_TRUE(table_->Active());
  EXPECT_EQ(table_->RecordCount(), 2);
}

TEST_F(TableMaintenance, RepairReportsProgressWithTheTemporaryCursorAsSender) {
  CreateWithRows();
  // The sender is a TDataFile the component owns, alive only during the call.
  std::vector<void*> owners;
  table_->OnRepairProgress = [&](void* sender, int32_t, uint16_t) {
    EXPECT_EQ(table_->DBFlags(), 1 << dbfMaintenance);  // the database held meanwhile
    EXPECT_EQ(table_->Database(), db_);
    EXPECT_NE(sender, static_cast<void*>(table_));
    // The owner is read inside the event because the cursor no longer exists once the call
    // returns. Only the pointer is kept, to be compared with the component below.
    owners.push_back(static_cast<TDataFile*>(sender)->Owner());
  };
  table_->RepairTable();
  // Without this check the loop below would pass even if no event had fired.
  ASSERT_FALSE(owners.empty());
  for (void* o : owners) EXPECT_EQ(o, static_cast<void*>(table_));
  ExpectReleased(*table_);
  table_->Open();
  EXPECT_EQ(table_->RecordCount(), 2);
}

TEST_F(TableMaintenance, RepairAndEmptyAskTheSessionForAnEncryptedTablesPassword) {
  CreateIdTable(dir_.Path("secret.DAT"), "Zelvo");
  // Passwords the engine session already knows are dropped, so that the first repair has to ask.
  GetEngineSession()->RemoveAllPasswords();
  table_->SetTableName("secret.DAT");
  int asked = 0;
  ::Session()->OnPassword = [&](TObject* Sender, bool& Continue) {
    ++asked;
    // The password reaches the session before Continue is set, so the retry finds it and one
    // question is enough.
    static_cast<TVarnelSession*>(Sender)->AddPassword("Zelvo");
    Continue = true;
  };
  table_->RepairTable();
  EXPECT_EQ(asked, 1);
  table_->EmptyTable();  // the password is known now
  EXPECT_EQ(asked, 1);
  // Forgetting the password makes the next repair ask again. The new handler declines, which ends
  // the call with 10498 after a single further question, taking asked from 1 to 2.
  GetEngineSession()->RemoveAllPasswords();
  ::Session()->OnPassword = [&](TObject*, bool& Continue) { ++asked, Continue = false; };
  EXPECT_EQ(EngineErrorCodeOf([&] { table_->RepairTable(); }), 10498);
  EXPECT_EQ(asked, 2);
  ExpectReleased(*table_);
}

TEST_F(TableMaintenance, RestructureCarriesValuesByFieldNumber) {
  CreateWithRows();
  DefineRestructure(*table_);
  // Qty moves to the front; a new field Note starts NULL.
  TRestructureFieldDefs& defs = table_->RestructureFieldDefs();
  // This drops only the four field definitions; the index definitions set by DefineRestructure
  // stay in force.
  defs.Clear();
  defs.Add("RecordNum", ftAutoInc, 0, true, "", "", "", "", 1);
  // Qty is listed second but keeps number 3, and Name is third with number 2. Matched by place,
  // Guppy's quantity 3 and its name would land in each other's fields. Note has number 5, which no
  // old field bears, so it has no values to take.
  defs.Add("Qty", ftInteger, 0, false, "", "", "", "", 3);
  defs.Add("Name", ftString, 20, false, "", "", "", "", 2);
  defs.Add("Notes", ftMemo, 0, false, "", "", "", "", 4);
  defs.Add("Note", ftString, 40, false, "", "", "", "", 5);
  std::vector<uint16_t> percents;
  table_->OnRestructureProgress = [&](void*, int32_t, uint16_t p) { percents.push_back(p); };
  table_->RestructureTable(0, 0, 1, 0, false, "", "", 512);
  ExpectReleased(*table_);
  table_->Open();
  ASSERT_EQ(table_->FieldCount(), 5);
  EXPECT_EQ(table_->Fields()[1]->FieldName(), "Qty");
  EXPECT_EQ(table_->FieldByName("Notes")->AsString(), "Notes on Guppy");
  EXPECT_EQ(table_->FieldByName("Name")->AsString(), "Guppy");
  EXPECT_EQ(table_->FieldByName("Qty")->AsInteger(), 3);
  EXPECT_TRUE(table_->FieldByName("Note")->IsNull());
}

TEST_F(TableMaintenance, ARestructureStoppedOnDataLossRaises9733AndChangesNoFile) {
  CreateWithRows();
  DefineRestructure(*table_);
  // Delete takes a zero-based position, so 2 is Qty. Notes keeps its number 4 and its values, and
  // Qty is the only loss reported.
  table_->RestructureFieldDefs().Delete(2);  // Qty's values would be lost
  const auto before = Files();
  // Setting go to false stops the restructure, which then raises 9733 instead of returning
  // quietly.
  table_->OnDataLost = [](void*, TDataLossCause, bool& go, bool&) { go = false; };
  EXPECT_EQ(EngineErrorCodeOf([&] { table_->RestructureTable(0, 0, 1, 0, false, "", "", 512); }), 9733);
  EXPECT_EQ(Files(), before);
  ExpectReleased(*table_);
}

TEST_F(TableMaintenance, ATableOpenInAnotherProcessIsNeitherRepairedNorRestructured) {
  CreateWithRows();
  const std::string path = dir_.Path("type2.dat");
  // The other user is a separate process, so the refusal has to come from the shared files and not
  // from state kept inside this process.
  testing_support::ChildProcess child([path](testing_support::ChildProcess::Channel& ch) {
    TDataFile other;
    other.SetFileName(path);
    other.Open();
    // The signal is sent after Open, so the parent goes on only once the table is really held. The
    // Receive that follows blocks and keeps it open until the parent answers.
    ch.Send('r');
    ch.Receive();
    other.Close();
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'r');
  // Taken once the other process has the table open, so that nothing its opening did can be
  // mistaken for a change made by the refused calls.
  const auto before = Files();
  ASSERT_EQ(before.size(), 3u);  // the data, index and BLOB files
  DefineRestructure(*table_);
  // Name grows from 20 to 30 characters, which gives the restructure real work; with an unchanged
  // definition, untouched files would prove little.
  table_->RestructureFieldDefs().Find("Name")->Size = 30;
  EXPECT_EQ(EngineErrorCodeOf([&] { table_->RepairTable(); }), 11013);
  ExpectReleased(*table_);
  EXPECT_EQ(EngineErrorCodeOf([&] { table_->RestructureTable(0, 0, 1, 0, false, "", "", 512); }), 11013);
  ExpectReleased(*table_);
  EXPECT_EQ(Files(), before);
  // The child waits for this byte before it closes the table, so it must be sent before Wait.
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
