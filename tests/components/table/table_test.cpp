/*
 * Runs the table component on real table files in a temporary folder and checks opening,
 * definitions, master and detail, lookup cursors, passwords and memory tables. TableComponentTest
 * supplies the files and a closed table; a test sets properties, opens, and compares rows, error
 * codes and the database's reference count. DetailTableTest adds a master dataset whose current
 * Grp value limits the rows seen of the lines table. Names, modes and the session must be set
 * before Open, as an open table refuses them, while index, master source and lock settings also
 * work on an open one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field.h"
#include "components/session/session_list.h"
#include "support/array_dataset.h"
#include "support/child_process.h"
#include "table_fixture.h"

namespace {

// Walks d from its first row and so shows the current index order and range. It leaves d at the
// end, so a caller that needs a certain row must move there again.
std::vector<int> Column(TDataSet& d, const std::string& name) {
  std::vector<int> values;
  for (d.First(); !d.Eof(); d.Next()) values.push_back(d.FieldByName(name)->AsInteger());
  return values;
}

}  // namespace

// --- Opening ---------------------------------------------------------------------------

TEST_F(TableComponentTest, OpensItsTableInTheDatabaseDirectoryAndHoldsTheDatabaseWhileOpen) {
  table_->Open();
  EXPECT_EQ(table_->Database(), db_);
  EXPECT_TRUE(db_->Connected());
  EXPECT_EQ(table_->RecordCount(), 4);
  // The file was created as type1.DAT but the component was given type1.dat. The cursor reports
  // the name as set, so the expected path uses the lower-case ending.
  EXPECT_EQ(table_->Handle()->FileName(), dir_.Path("type1.dat"));
  table_->Close();
  // Closing lets go of the database: the pointer is cleared and the count that the open had raised
  // returns to 0.
  EXPECT_EQ(table_->Database(), nullptr);
  EXPECT_EQ(db_->RefCount(), 0);
}

// One way for Open to fail. Just one of code and message counts: a code other than 0 selects the
// engine error check and leaves message null.
struct OpenErrorCase {
  const char* name;
  const char* table;
  std::function<void(TVarnelTable&)> arrange;
  int code;             // engine error, or 0 for the message
  const char* message;  // database error
};

TEST_F(TableComponentTest, AFailedOpenLeavesTheTableClosedWithNoCursorAndNoDatabase) {
  // The holder is declared outside the loop because the "table in use" case opens it and it must
  // stay open while t tries. It keeps type1 locked from then on, so the case after it works on
  // lines.
  TDataFile holder;  // keeps type1 exclusive for one case
  const OpenErrorCase cases[] = {
      {"empty name", "type1.dat", [](TVarnelTable& t) { t.SetTableName(""); }, 0, "Missing table name."},
      {"missing file", "type1.dat", [](TVarnelTable& t) { t.SetTableName("nothere"); }, 11010, nullptr},
      {"unknown index", "type1.dat", [](TVarnelTable& t) { t.SetIndexName("Nope"); }, 10022, nullptr},
      {"table in use", "type1.dat",
       [&](TVarnelTable&) {
         holder.SetExclusive(true);
         holder.SetFileName(dir_.Path("type1.DAT"));
         holder.OpenTable();
       },
       11013, nullptr},
      {"wrong version", "lines",
       [&](TVarnelTable&) {
         // in and out together open the existing file without emptying it, so just the byte at
         // offset 8 changes. This spoils lines for good, which is why the case comes last.
         std::fstream idx(dir_.Path("lines.IDX"), std::ios::in | std::ios::out | std::ios::binary);
         idx.seekp(8);
         idx.put('\x02');
       },
       12035, nullptr},
  };
  for (const OpenErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The tables of earlier cases stay alive until the root is freed. The count of 0 below
    // therefore also shows that none of them still holds the database.
    TVarnelTable* t = NewTable(c.table);
    c.arrange(*t);
    if (c.code != 0) {
      EXPECT_EQ(EngineErrorCodeOf([&] { t->Open(); }), c.code);
    } else {
      EXPECT_EQ(DatabaseErrorOf([&] { t->Open(); }), c.message);
    }
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(t->Handle(), nullptr);
    EXPECT_EQ(t->Database(), nullptr);
    EXPECT_EQ(db_->RefCount(), 0);
  }
  holder.CloseTable();
}

TEST_F(TableComponentTest, APathAsDatabaseNameOpensThroughATemporaryDatabase) {
  // The order matters: without kept connections the temporary database goes with the table's
  // close, so the second round starts with none. In that round it outlives the close and stays in
  // the session.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep connections" : "no kept connections");
    ::Session()->SetKeepConnections(keep);
    TVarnelTable* t = NewTable("type1.dat");
    t->SetDatabaseName(dir_.path());
    t->Open();
    ASSERT_NE(t->Database(), nullptr);
    EXPECT_TRUE(t->Database()->Temporary());
    EXPECT_EQ(t->Handle()->FileName(), dir_.Path("type1.dat"));
    t->Close();
    EXPECT_EQ(::Session()->FindDatabase(dir_.path(), nullptr) != nullptr, keep);
  }
  ::Session()->SetActive(false);
  ::Session()->SetActive(true);
  // Stopping the session frees even a kept temporary database. The session was started again
  // first, so the lookup runs on an active one.
  EXPECT_EQ(::Session()->FindDatabase(dir_.path(), nullptr), nullptr);
}

TEST_F(TableComponentTest, AFileReadOnlyOnDiskMakesTheTableReadOnly) {
  for (const char* name : {"type1.DAT", "type1.IDX", "type1.BLB"}) {
    // permissions replaces the whole mode by default, so the owner loses the right to write as
    // well. The data, index and BLOB files are all treated alike.
    std::filesystem::permissions(dir_.Path(name), std::filesystem::perms::owner_read);
  }
  table_->Open();
  EXPECT_TRUE(table_->ReadOnly());
  EXPECT_FALSE(table_->CanModify());
}

// Each setter must throw before it changes anything, as the table name checked at the end shows.
TEST_F(TableComponentTest, SettersOfAnOpenTableAreRefused) {
  table_->Open();
  const std::function<void()> setters[] = {
      [&] { table_->SetTableName("other"); }, [&] { table_->SetExclusive(true); },
      [&] { table_->SetReadOnly(true); },     [&] { table_->SetInMemory(true); },
      [&] { table_->SetDatabaseName("Other"); }, [&] { table_->SetSessionName("Other"); },
  };
  for (const auto& set : setters) {
    EXPECT_EQ(DatabaseErrorOf(set), "Cannot perform this operation on an open dataset");
  }
  EXPECT_EQ(table_->TableName(), "type1.dat");
}

TEST_F(TableComponentTest, LockSettingsReachTheOpenCursorAtOnce) {
  table_->Open();
  // Unlike the properties in the test above, these two may change while the table is open, and
  // they are passed on to the cursor without a reopen.
  table_->SetLockRetryCount(3);
  table_->SetLockWaitTime(7);
  EXPECT_EQ(table_->Handle()->LockRetryCount, 3);
  EXPECT_EQ(table_->Handle()->LockWaitTime, 7);
}

// --- Definitions ---------------------------------------------------------------------------

TEST_F(TableComponentTest, DefinitionsAreReadWithoutOpeningTheTable) {
  // Reading the definitions needs the file for a moment only. The checks at the end make sure that
  // neither an open table nor a reference to the database is left over.
  table_->InitFieldDefs();
  ASSERT_EQ(table_->FieldDefs().Count(), 6);
  EXPECT_EQ(table_->FieldDefs().Items(4)->DataType, ftMemo);
  table_->UpdateIndexDefs();
  TIndexDefs& defs = table_->IndexDefs();
  ASSERT_EQ(defs.Count(), 2);
  // The primary index comes first and has an empty name, which is why SetIndexName("") selects it
  // in the next test.
  EXPECT_EQ(defs.Items(0)->Name, "");
  EXPECT_EQ(defs.Items(0)->Fields, "JNum");
  EXPECT_TRUE(defs.Items(0)->Options.Contains(ixPrimary));
  EXPECT_TRUE(defs.Items(0)->Options.Contains(ixUnique));
  EXPECT_EQ(defs.Items(1)->Name, "JDate");
  EXPECT_TRUE(defs.Items(1)->Options.Contains(ixCaseInsensitive));
  EXPECT_FALSE(defs.Items(1)->Options.Contains(ixUnique));
  EXPECT_FALSE(table_->Active());
  EXPECT_EQ(table_->Database(), nullptr);
  EXPECT_EQ(db_->RefCount(), 0);
}

TEST_F(TableComponentTest, IndexFieldNamesChooseTheIndexOfThoseFields) {
  table_->SetIndexFieldNames("JDate");
  table_->Open();
  EXPECT_EQ(table_->Handle()->GetCurrentIndexName(), "JDate");
  // The fixture stores dates 739000 + (5 - i), so row 1 has 739004 and row 4 has 739001. Ordering
  // by JDate thus turns the row numbers round.
  EXPECT_EQ(Column(*table_, "JNum"), (std::vector<int>{4, 3, 2, 1}));
  table_->SetIndexName("");
  EXPECT_EQ(Column(*table_, "JNum"), (std::vector<int>{1, 2, 3, 4}));
}

// --- Master and detail ---------------------------------------------------------------------

class DetailTableTest : public TableComponentTest {
 protected:
  // The array master gets groups 2 and 3 and stands on 2 after its Open. The detail is set up in
  // full while closed, so its first open already applies the range for group 2.
  void SetUp() override {
    TableComponentTest::SetUp();
    master_->AddRow({Variant(2)});
    master_->AddRow({Variant(3)});
    source_->SetDataSet(master_);
    detail_->SetIndexName("ByGrpSeq");
    detail_->SetMasterSource(source_);
    detail_->SetMasterFields("Grp");
    master_->Open();
    detail_->Open();
  }

  // These initialisers run before SetUp, when db_ and the lines file do not exist yet. The table
  // must therefore stay closed until SetUp has made them. root_ belongs to a base class and is
  // ready; it owns all three objects.
  TArrayDataSet* master_ = new TArrayDataSet(root_.get(), {{"Grp", ftInteger}});
  TDataSource* source_ = new TDataSource(root_.get());
  TLookupTable* detail_ = NewTable("lines");
};

TEST_F(DetailTableTest, ShowsOnlyItsMastersRowsAndFollowsTheMaster) {
  EXPECT_EQ(Column(*detail_, "Grp"), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(Column(*detail_, "Seq"), (std::vector<int>{1, 2, 3}));
  master_->Next();
  EXPECT_EQ(Column(*detail_, "Grp"), (std::vector<int>{3, 3, 3}));
}

TEST_F(DetailTableTest, AClosedMasterLiftsTheRange) {
  master_->Close();
  // Without an open master there is no value to limit by, so the 3 x 3 rows show in index order.
  // Opening the master again puts it on its first row and brings group 2 back.
  EXPECT_EQ(detail_->RecordCount(), 9);
  EXPECT_EQ(Column(*detail_, "Grp"), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
  master_->Open();
  EXPECT_EQ(Column(*detail_, "Grp"), (std::vector<int>{2, 2, 2}));
}

TEST_F(DetailTableTest, FollowsANewMasterAtOnceAndKeepsNothingOfAFreedOne) {
  auto* other = new TArrayDataSet(root_.get(), {{"Grp", ftInteger}});
  other->AddRow({Variant(1)});
  other->AddRow({Variant(3)});
  other->Open();
  // The second master starts on its last row, group 3, so that switching to it gives rows that
  // differ from those of group 2.
  other->Last();
  auto* otherSource = new TDataSource(root_.get());
  otherSource->SetDataSet(other);
  // master_ stands on group 2 throughout the first three steps.
  const struct {
    const char* what;
    std::function<void()> change;
    int group;
  } steps[] = {
      {"another master source", [&] { detail_->SetMasterSource(otherSource); }, 3},
      {"the new master moves", [&] { other->Prior(); }, 1},
      {"the source's dataset changes", [&] { otherSource->SetDataSet(master_); }, 2},
      {"back to the other master", [&] {
         source_->SetDataSet(other);
         detail_->SetMasterSource(source_);
       }, 1},
      {"the old master freed, the new one moves", [&] {
         // otherSource still points to master_ at this moment, so the dataset has to detach itself
         // from it when it is freed. Clearing the member keeps the fixture from holding a dangling
         // pointer.
         delete master_;
         master_ = nullptr;
         other->Next();
       }, 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // Parentheses are needed here: they make three copies of the group, while braces would make a
    // list of the two numbers.
    EXPECT_EQ(Column(*detail_, "Grp"), std::vector<int>(3, s.group));
  }
}

TEST_F(DetailTableTest, AnInsertedRowGetsTheMastersKeyValues) {
  // The master moves to group 3 first. Insert then fills Grp from the master's row, so the posted
  // row lies inside the range and shows up as the fourth one.
  master_->Next();
  detail_->Insert();
  EXPECT_EQ(detail_->FieldByName("Grp")->AsInteger(), 3);
  detail_->FieldByName("Seq")->SetAsInteger(4);
  detail_->Post();
  EXPECT_EQ(Column(*detail_, "Seq"), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DetailTableTest, AnUnknownIndexNameLeavesTheOpenTableOnItsOldIndexAndRange) {
  // The setter on an open table must find the index before it drops the old one, or the failure
  // would leave the detail without its order and range.
  EXPECT_EQ(EngineErrorCodeOf([&] { detail_->SetIndexName("Nope"); }), 10022);
  EXPECT_TRUE(detail_->Active());
  EXPECT_EQ(detail_->IndexName(), "ByGrpSeq");
  EXPECT_EQ(Column(*detail_, "Seq"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Column(*detail_, "Grp"), (std::vector<int>{2, 2, 2}));
}

TEST_F(DetailTableTest, AMasterSourceLeadingBackToTheTableIsRefused) {
  // Two loops are tried: own leads straight back to detail_, and otherSource gets there by way of
  // other, whose master source is own. A check of the nearest dataset alone would let the second
  // one through.
  TDataSource* own = new TDataSource(root_.get());
  own->SetDataSet(detail_);
  TLookupTable* other = NewTable("lines");
  other->SetMasterSource(own);
  TDataSource* otherSource = new TDataSource(root_.get());
  otherSource->SetDataSet(other);
  EXPECT_EQ(DatabaseErrorOf([&] { detail_->SetMasterSource(own); }), "Circular datalinks are not allowed");
  EXPECT_EQ(DatabaseErrorOf([&] { detail_->SetMasterSource(otherSource); }), "Circular datalinks are not allowed");
  EXPECT_EQ(detail_->MasterSource(), source_);
}

// --- Lookup cursor ---------------------------------------------------------------------------

TEST_F(TableComponentTest, ALookupCursorIsClonedOnceForItsFieldsAndOnlyUnderASuitableCaseRule) {
  TLookupTable* lines = NewTable("lines");
  lines->Open();
  // The second argument asks for a search that ignores case. The clone is a cursor apart from the
  // table's own handle, so searching on it does not move the table's row, and asking again returns
  // the same clone.
  TDataFile* clone = lines->GetLookupCursor("Name", true);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, lines->Handle());
  EXPECT_EQ(clone->GetCurrentIndexName(), "ByName");
  EXPECT_EQ(lines->GetLookupCursor("Name", true), clone);
  // Only a case-insensitive index serves Name: a case-sensitive search gets none.
  EXPECT_EQ(lines->GetLookupCursor("Name", false), nullptr);
  TDataFile* bySeq = lines->GetLookupCursor("Grp;Seq", false);
  ASSERT_NE(bySeq, nullptr);
  EXPECT_EQ(bySeq->GetCurrentIndexName(), "ByGrpSeq");
}

TEST_F(DetailTableTest, NoLookupCursorUnderARange) {
  // A clone would see the whole table, while the detail shows only the rows of its master's group,
  // so a search through it could find rows outside the range.
  EXPECT_EQ(detail_->GetLookupCursor("Name", true), nullptr);
}

// Both searches would get a cursor on a shared table, as the test further up shows, so the
// exclusive mode alone is the reason for null here.
TEST_F(TableComponentTest, NoLookupCursorOnAnExclusiveTable) {
  TLookupTable* lines = NewTable("lines");
  lines->SetExclusive(true);
  lines->Open();
  EXPECT_EQ(lines->GetLookupCursor("Name", true), nullptr);
  EXPECT_EQ(lines->GetLookupCursor("Grp;Seq", false), nullptr);
}

// --- Passwords -------------------------------------------------------------------------------

TEST_F(TableComponentTest, AnEncryptedTableAsksTheSessionForItsPassword) {
  testing_support::JournalTableSpec().Encrypt("Kh8-z").Create(dir_.Path("secret.DAT"));
  int asked = 0;
  ::Session()->OnPassword = [&](TObject*, bool& Continue) {
    // The handler adds the password and then sets Continue, which makes the open try again. A
    // count of 1 shows that the added password was accepted at the second try.
    ++asked;
    ::Session()->AddPassword("Kh8-z");
    Continue = true;
  };
  TVarnelTable* t = NewTable("secret");
  t->Open();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(t->RecordCount(), 0);
  t->Close();

  ::Session()->RemoveAllPasswords();
  ::Session()->OnPassword = [](TObject*, bool& Continue) { Continue = false; };
  // The passwords were removed first because the session remembers them and would have opened the
  // table without asking. With Continue false the open gives up and must release the database.
  EXPECT_EQ(EngineErrorCodeOf([&] { t->Open(); }), 10498);
  EXPECT_FALSE(t->Active());
  EXPECT_EQ(t->Database(), nullptr);
}

TEST_F(TableComponentTest, AnInMemoryTableOpensFromTheSessionsMemoryFiles) {
  testing_support::LinesTableSpec().Create(dir_.Path("mem.DAT"), testing_support::TableStore::InMemory);
  TVarnelTable* t = NewTable("mem");
  // The flag must be set before Open, as it decides whether the name is looked up among the memory
  // files or on disk.
  t->SetInMemory(true);
  t->Open();
  t->Insert();
  t->FieldByName("Grp")->SetAsInteger(1);
  t->Post();
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("mem.DAT")));
}

// The end of the components runs among the exit handlers: the session
// closes the table, then stops the engine that holds its memory files.
TEST_F(TableComponentTest, AProgramThatNeverEndsTheComponentsStillClosesItsTablesCleanly) {
  testing_support::LinesTableSpec().Create(dir_.Path("mem.DAT"), testing_support::TableStore::InMemory);
  TVarnelTable* t = NewTable("mem");
  t->SetInMemory(true);
  // The child inherits the closed table and opens it itself. std::exit runs the exit handlers but
  // destroys no local objects and never reaches TearDown, so closing the table is left to those
  // handlers.
  testing_support::ChildProcess child([t](testing_support::ChildProcess::Channel&) -> int {
    t->Open();
    t->Insert();
    t->FieldByName("Grp")->SetAsInteger(1);
    t->Post();
    std::exit(0);  // no EndDataAccessComponents
  });
  // A crash during the late shutdown would end the child with another status than 0.
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(TableComponentTest, AFieldTheEngineCalculatesIgnoresWritesAndFollowsItsExpression) {
  testing_support::IdTableSpec().Field("Twice", fcInteger).Calculated("Id * 2").Create(dir_.Path("calc.DAT"));
  TVarnelTable* t = NewTable("calc");
  t->Open();
  t->Insert();
  t->FieldByName("Id")->SetAsInteger(21);
  // The 5 is dropped without an error. The field shows 21 * 2 = 42 while the row is still being
  // inserted, and again after the post.
  t->FieldByName("Twice")->SetAsInteger(5);
  EXPECT_EQ(t->FieldByName("Twice")->AsInteger(), 42);
  t->Post();
  EXPECT_EQ(t->FieldByName("Twice")->AsInteger(), 42);
}
