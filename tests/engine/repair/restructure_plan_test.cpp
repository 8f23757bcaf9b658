// Restructure: which changes are made in place and which rebuild the table,
// and what an in-place change leaves on disk.
#include <functional>

#include "restructure_fixture.h"

namespace restructure_test {
namespace {

using write_test::JournalTable;
using write_test::kId;
using write_test::kMemo;
using write_test::kName;
using write_test::kScore;

// Ids ascend as CreateJournal expects, and bob's empty memo makes a restructure meet rows both
// with and without BLOB data.
const std::vector<Row> kRows = {{1, "ann", 3, "first memo"}, {2, "bob", 5, ""}, {3, "cid", 0, "third"}};

// One change to the journal's definition and whether it must rebuild the table. The change edits a
// fresh JournalTable, while blobBlockSize and userWord1 go to Restructure as arguments. Their
// defaults equal that helper's own, so a case that leaves them out varies only by its change.
struct DecisionCase {
  const char* what;
  std::function<void(TableSchema&)> change;
  bool rebuild;
  uint16_t blobBlockSize = 512;
  uint16_t userWord1 = 1;
};

// Shown by its description in test names and failures.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.what; }

class RestructureDecision : public RestructureTest, public ::testing::WithParamInterface<DecisionCase> {};

// Tells the two paths apart from outside: a rebuild keeps the old files as .DBK, .IBK and .BBK and
// reports progress, an in-place change does neither.
TEST_P(RestructureDecision, RebuildsOnlyWhenRecordsMustChange) {
  const DecisionCase& c = GetParam();
  CreateJournal(kRows);
  TableSchema spec = JournalTable();
  c.change(spec);
  // No data-loss handler is attached here, but progress is still recorded because the helper sets
  // that callback regardless.
  Restructure(spec, false, {}, c.blobBlockSize, c.userWord1);
  EXPECT_EQ(Exists("t.DBK"), c.rebuild);
  EXPECT_EQ(Exists("t.IBK"), c.rebuild);
  // The backup is of the old BLOB file, so it is expected even when the change drops the Memo
  // field.
  EXPECT_EQ(Exists("t.BBK"), c.rebuild);
  EXPECT_EQ(events_.progress.empty(), !c.rebuild);
  EXPECT_EQ(temp_.List(), std::vector<std::string>{}) << "temporary table left behind";
  // Either way every row is there and the table holds together.
  if (spec.encrypted) GetEngineSession()->AddPassword(spec.password);
  // No case renames, moves or drops fields[0], so its name finds the ids whatever the change did.
  // For the encrypted case, the open inside Column needs the password just added.
  EXPECT_EQ(Column(spec.fields[0].name), (std::vector<std::string>{"1", "2", "3"}));
  TDataFile t;
  Open(t);
  EXPECT_EQ(write_test::CheckTable(t), "");
}

// New names, new descriptions and the user word are applied in place, and a primary index given as
// not unique counts as no change. Changes to field layout or checks, index keys or order, BLOB
// block size or encryption rebuild. The "user word" and "BLOB block size" entries leave the schema
// alone and vary a trailing argument instead: 7 in place of 1, and 1024 in place of 512.
const DecisionCase kDecisions[] = {
    {"nothing", [](TableSchema&) {}, false},
    {"field renamed", [](TableSchema& s) { s.fields[1].name = "Title"; }, false},
    {"field description", [](TableSchema& s) { s.fields[1].description = "who wrote it"; }, false},
    {"index renamed", [](TableSchema& s) { s.indexes[1].name = "ByTitle"; }, false},
    {"table description", [](TableSchema& s) { s.description = "journal"; }, false},
    {"user word", [](TableSchema&) {}, false, 512, 7},
    {"primary index given as not unique", [](TableSchema& s) { s.indexes[0].unique = false; }, false},
    {"field size", [](TableSchema& s) { s.fields[1].declaredSize = 30; }, true},
    {"field type", [](TableSchema& s) { s.fields[2].type = fcSmallInt; }, true},
    {"required flag", [](TableSchema& s) { s.fields[0].required = true; }, true},
    {"minimum", [](TableSchema& s) { s.fields[2].minimum = "-5"; }, true},
    {"default", [](TableSchema& s) { s.fields[2].defaultValue = "4"; }, true},
    {"field added", [](TableSchema& s) { s.Field("Extra", fcInteger); }, true},
    {"field dropped", [](TableSchema& s) { s.fields.erase(s.fields.begin() + 3); }, true},
    {"fields reordered", [](TableSchema& s) { std::swap(s.fields[1], s.fields[2]); }, true},
    {"index key field", [](TableSchema& s) { s.indexes[1].fieldNumbers[0] = kScore; }, true},
    {"index made unique", [](TableSchema& s) { s.indexes[2].unique = true; }, true},
    {"index descending", [](TableSchema& s) { s.indexes[2].descending = true; }, true},
    {"index key field descending", [](TableSchema& s) { s.indexes[1].fieldDescending[0] = 1; }, true},
    {"index added", [](TableSchema& s) { s.indexes.push_back(IndexDef("ById", {kId}, kDuplicates)); }, true},
    {"BLOB block size", [](TableSchema&) {}, true, 1024},
    {"encrypted",
     [](TableSchema& s) {
       s.encrypted = true;
       s.password = "secret";
     },
     true},
};

// Descriptions must stay distinct after NameByWhat turns spaces into underscores, because the
// framework refuses duplicate test names.
INSTANTIATE_TEST_SUITE_P(Cases, RestructureDecision, ::testing::ValuesIn(kDecisions),
                         restructure_test::NameByWhat());

TEST_F(RestructureTest, InPlaceChangeRewritesNoRecord) {
  CreateJournal(kRows);
  const std::string before = dir_.Read("t.DAT");
  TableSchema spec = JournalTable();
  spec.fields[1].name = "Title";
  spec.fields[1].description = "who";
  spec.indexes[1].name = "ByTitle";
  spec.description = "journal";
  Restructure(spec, true, {}, 512, 9);
  const std::string after = dir_.Read("t.DAT");
  TDataFile t;
  Open(t);
  // The header ahead of DataStart is expected to differ, so only the bytes from there on are
  // compared.
  const size_t dataStart = static_cast<size_t>(t.DataStart());
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(dataStart), before.substr(dataStart)) << "records rewritten";
  // Field numbers count from 1 while spec.fields counts from 0, so kName addresses the entry
  // changed as fields[1]. Index descriptors count from 0 like spec.indexes.
  EXPECT_EQ(t.GetFieldDesc(false, kName).name, "Title");
  EXPECT_EQ(t.GetFieldDesc(false, kName).description, "who");
  EXPECT_EQ(t.GetIndexDescriptor(1).name, "ByTitle");
  EXPECT_EQ(t.Header().description, "journal");
  EXPECT_EQ(t.Header().userWord1, 9);
  t.SelectIndexByName("ByTitle");
  EXPECT_EQ(t.GetRecordCount(), 3);
}

TEST_F(RestructureTest, NewPasswordOfEncryptedTableChangesOnlyTheHeader) {
  TableSchema spec = TableTest::IntTable();
  spec.encrypted = true;
  spec.password = "old";
  Create(spec);
  GetEngineSession()->AddPassword("old");
  {
    TDataFile t;
    Open(t, true);
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    for (int32_t id : {4, 8}) {
      t.InitRecord(buffer.data());
      write_test::PutInt(t, buffer.data(), 1, id);
      t.InsertRecord(buffer.data());
    }
  }
  const std::string before = dir_.Read("t.DAT");
  // Starts from a fresh definition so that the password is the only difference from the stored
  // table. A missing .DBK afterwards shows that no rebuild took place.
  spec = TableTest::IntTable();
  spec.encrypted = true;
  spec.password = "new";
  Restructure(spec);
  EXPECT_FALSE(Exists("t.DBK"));
  const std::string after = dir_.Read("t.DAT");
  EXPECT_EQ(after.size(), before.size());
  // The old password has to go before the first open and the new one may come only after it. The
  // first open then fails because the session knows neither, and the second can succeed only
  // through "new".
  GetEngineSession()->RemovePassword("old");
  TDataFile t;
  EXPECT_EQ(CatchEngineError([&] { Open(t); }).ErrorCode(), ec::PasswordRequired);
  GetEngineSession()->AddPassword("new");
  Open(t);
  EXPECT_EQ(t.GetPassword(), "new");
}

TEST_F(RestructureTest, PreconditionsAndInvalidDefinitionsTouchNothing) {
  CreateJournal(kRows);
  TableSchema spec = JournalTable();
  {
    // Refused because this very cursor is open; the block ends its life before the attempts below.
    TDataFile open;
    Open(open, true);
    EXPECT_EQ(CatchEngineError([&] {
                open.RestructureTable(0, 0, 1, 0, false, "", "", 512, spec.fields, spec.indexes);
              }).ErrorCode(),
              ec::AlreadyInUse);
  }
  const std::string before = TableBytes();
  // Closed this time, but without SetExclusive, which restructuring demands.
  TDataFile shared;
  shared.SetFileName(DataPath());
  EXPECT_EQ(CatchEngineError([&] {
              shared.RestructureTable(0, 0, 1, 0, false, "", "", 512, spec.fields, spec.indexes);
            }).ErrorCode(),
            ec::NeedsExclusive);
  spec.fields[1].declaredSize = 251;  // too long a string
  TDataFile t;
  t.SetExclusive(true);
  t.SetFileName(DataPath());
  EXPECT_EQ(CatchEngineError([&] {
              t.RestructureTable(0, 0, 1, 0, false, "", "", 512, spec.fields, spec.indexes);
            }).ErrorCode(),
            ec::InvalidFieldDefinition);
  // A refused definition must not leave the cursor holding the table open.
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(TableBytes(), before);
}

TEST_F(RestructureTest, StoredBlockSizeZeroIsRebuiltToTheGivenSize) {
  CreateJournal(kRows);
  std::string data = dir_.Read("t.DAT");
  // Overwrites bytes 4 to 7 with zeros, keeping the file length. The definition passed next equals
  // the stored one, which alone would be handled in place, so the rebuild comes from the stored 0
  // differing from the requested 512.
  data.replace(4, 4, std::string(4, '\0'));  // the header's BLOB block size
  dir_.Write("t.DAT", data);
  Restructure(JournalTable());
  EXPECT_TRUE(Exists("t.DBK"));
  TDataFile t;
  Open(t);
  EXPECT_EQ(t.Header().blobBlockSize, 512u);
  EXPECT_EQ(write_test::AllRows(t), kRows);
}

TEST_F(RestructureTest, TableReadOnlyOnDiskIsRefusedUntouched) {
  CreateJournal(kRows);
  ASSERT_EQ(platform::SetReadOnlyOnDisk(DataPath(), true), 0);
  const std::string before = TableBytes();
  TableSchema spec = JournalTable();
  // A new field size needs a rebuild, so the refusal is tested on the path that would otherwise
  // replace the files.
  spec.fields[1].declaredSize = 30;
  EXPECT_EQ(CatchEngineError([&] { Restructure(spec); }).ErrorCode(), ec::AccessDenied);
  EXPECT_EQ(TableBytes(), before);
  // Neither backups nor staging files may remain beside the three table files.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"t.BLB", "t.DAT", "t.IDX"}));
}

}  // namespace
}  // namespace restructure_test
