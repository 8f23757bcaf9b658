// Restructure by rebuild: every live row copied with its record ID and
// converted values, progress per physical record, and the data-loss events
// with the handler's answers.
#include <cmath>
#include <limits>

#include "support/file_faults/fault_injection.h"
#include "support/engine_tables.h"
#include "support/repair_table_support.h"
#include "restructure_fixture.h"

namespace restructure_test {
namespace {

using write_test::JournalTable;
using write_test::kMemo;
using write_test::kName;
using write_test::kScore;
using Strings = std::vector<std::string>;

// Row 3 repeats row 1's name, row 4 has none.
const std::vector<Row> kRows = {{1, "ann", 3, "memo one"}, {2, "bob", 5, ""}, {3, "ann", 0, "memo three"},
                                {4, "", 7, "memo four"}};

// The journal table without its third field. The index on Score has to go too, since its key would
// name a field that no longer exists.
TableSchema WithoutScore() {
  TableSchema s = JournalTable();
  s.fields.erase(s.fields.begin() + 2);
  s.indexes.pop_back();  // ByScore
  return s;
}

// A rebuild that loses no data: deleted records are left behind, live ones keep their record IDs,
// and the old files remain under backup extensions with their contents unchanged.
TEST_F(RestructureTest, CopiesLiveRowsWithTheirIdsAndKeepsTheOldFilesAsBackups) {
  CreateJournal(kRows, {2, 4});
  const std::string oldData = dir_.Read("t.DAT"), oldIndex = dir_.Read("t.IDX"), oldBlob = dir_.Read("t.BLB");
  TableSchema spec = JournalTable();
  // A change that both live scores, 3 and 0, satisfy, so the table is rebuilt without a loss
  // event.
  spec.fields[2].minimum = "-5";
  Restructure(spec);
  // Four steps for four physical records, although two of them are deleted and not copied.
  EXPECT_EQ(events_.progress, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(events_.LossCount(), 0);
  EXPECT_EQ(dir_.Read("t.DBK"), oldData);
  EXPECT_EQ(dir_.Read("t.IBK"), oldIndex);
  EXPECT_EQ(dir_.Read("t.BBK"), oldBlob);
  EXPECT_EQ(temp_.List(), Strings{});
  EXPECT_EQ(dir_.List(), (Strings{"t.BBK", "t.BLB", "t.DAT", "t.DBK", "t.IBK", "t.IDX"}));

  TDataFile t;
  Open(t, true);
  EXPECT_EQ(write_test::CheckTable(t), "");
  // The next free record number is 3 because two records were copied.
  EXPECT_EQ(t.Header().nextRecordNumber, 3u) << "deleted records are not copied";
  EXPECT_EQ(write_test::AllRows(t), (std::vector<Row>{kRows[0], kRows[2]}));
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  t.First();
  std::vector<uint32_t> ids;
  while (t.GetNextRecord(buffer.data()) == ec::None) ids.push_back(TDataFile::GetRecordIDOf(buffer.data()));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3}));
  // Record IDs go on after the highest the old table issued (4, deleted).
  write_test::InsertRow(t, {9, "eve", 1, ""});
  EXPECT_EQ(TDataFile::GetRecordIDOf(t.GetCurrentRecordBuffer()), 5u);
}

// One restructure of the four journal rows: a change to the definition, how the handler answers,
// and the events, rows and progress that must result.
struct LossCase {
  const char* what;
  std::function<void(TableSchema&)> change;
  bool withHandler;
  // The first number ends the questions after that many losses, the second stops the restructure
  // at that loss. So {1, 0} gives one event and a finished table, {0, 3} stops at the third event,
  // and {} accepts each loss.
  Answer answer;
  // The number of events by cause. Without a handler this stays empty even when data is dropped.
  std::map<TDataLossCause, int> losses;
  Strings ids;  // rows of the table afterwards; empty: stopped, table unchanged
  std::vector<int> progress;
};

// Shown by its description in test names and failures.
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.what; }

class RestructureLosses : public RestructureTest, public ::testing::WithParamInterface<LossCase> {};

// Runs each case along one of two paths. An empty list of ids means the restructure must stop with
// an error and leave the table as it was; otherwise it must finish and the new table must pass the
// check. Events, progress and the empty temporary directory are compared on both paths.
TEST_P(RestructureLosses, ReportsEachLossAndFollowsTheAnswer) {
  const LossCase& c = GetParam();
  CreateJournal(kRows);
  const std::string before = TableBytes();
  TableSchema spec = JournalTable();
  c.change(spec);
  if (c.ids.empty()) {
    const EVarnelEngineError e = CatchEngineError([&] { Restructure(spec, c.withHandler, c.answer); });
    EXPECT_EQ(e.ErrorCode(), ec::RestructureStopped);
    EXPECT_NE(std::string(e.what()).find("Restructure of data file " + DataPath() +
                                         " was stopped, the data file is unchanged"),
              std::string::npos)
        << e.what();
    EXPECT_EQ(TableBytes(), before);
    // Backups appear only once a rebuild succeeds, so a stopped one leaves just the three original
    // files.
    EXPECT_EQ(dir_.List(), (Strings{"t.BLB", "t.DAT", "t.IDX"}));
  } else {
    Restructure(spec, c.withHandler, c.answer);
    EXPECT_EQ(Column("Id"), c.ids);
    TDataFile t;
    Open(t);
    EXPECT_EQ(write_test::CheckTable(t), "");
  }
  EXPECT_EQ(events_.losses, c.losses);
  EXPECT_EQ(events_.progress, c.progress);
  EXPECT_EQ(temp_.List(), Strings{});
}

const Strings kAll = {"1", "2", "3", "4"};
const std::vector<int> kFull = {25, 50, 75, 100};

// The counts follow from kRows. A unique ByName loses row 3, the second "ann". A required Name
// loses row 4. A minimum of 4 loses rows 1 and 3, with scores 3 and 0. Turning Memo into a string
// gives three events, as row 2 has no memo, but keeps the rows. A record's progress is reported
// after its losses, so stopping at row 3 leaves {25, 50} and stopping at row 1 leaves nothing.
const LossCase kLosses[] = {
    {"dropped field asked each time", [](TableSchema& s) { s = WithoutScore(); }, true, {},
     {{dlcFieldDropped, 4}}, kAll, kFull},
    {"dropped field stop asking", [](TableSchema& s) { s = WithoutScore(); }, true, {1, 0},
     {{dlcFieldDropped, 1}}, kAll, kFull},
    {"dropped field without handler", [](TableSchema& s) { s = WithoutScore(); }, false, {}, {}, kAll, kFull},
    {"duplicate key", [](TableSchema& s) { s.indexes[1].unique = true; }, true, {},
     {{dlcDuplicateKey, 1}}, {"1", "2", "4"}, kFull},
    {"duplicate key without handler", [](TableSchema& s) { s.indexes[1].unique = true; }, false, {}, {},
     {"1", "2", "4"}, kFull},
    {"required value", [](TableSchema& s) { s.fields[1].required = true; }, true, {},
     {{dlcValueCheck, 1}}, {"1", "2", "3"}, kFull},
    {"minimum value", [](TableSchema& s) { s.fields[2].minimum = "4"; }, true, {},
     {{dlcValueCheck, 2}}, {"2", "4"}, kFull},
    {"memo to string", [](TableSchema& s) { s.fields[3] = Def(kMemo, "Memo", fcString, 20); }, true, {},
     {{dlcNotConvertible, 3}}, kAll, kFull},
    {"stopped on the first loss", [](TableSchema& s) { s = WithoutScore(); }, true, {0, 1},
     {{dlcFieldDropped, 1}}, {}, {}},
    {"stopped on the third loss", [](TableSchema& s) { s = WithoutScore(); }, true, {0, 3},
     {{dlcFieldDropped, 3}}, {}, {25, 50}},
    {"stopped on a duplicate", [](TableSchema& s) { s.indexes[1].unique = true; }, true, {0, 1},
     {{dlcDuplicateKey, 1}}, {}, {25, 50}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RestructureLosses, ::testing::ValuesIn(kLosses), restructure_test::NameByWhat());

// A value that cannot be converted costs the value, not the row: the field takes the new default
// and one loss is reported.
TEST_F(RestructureTest, ValueThatDoesNotConvertKeepsTheNewDefault) {
  CreateJournal({{1, "17", 3, "memo one"}, {2, "ann", 5, ""}, {3, "", 0, "pic"}});
  TableSchema spec = JournalTable();
  spec.fields[1] = Def(kName, "Name", fcInteger);
  spec.fields[1].defaultValue = "-1";
  spec.fields[3].subtype = fsGraphic;  // memo becomes picture: the bytes go along
  spec.fields[2].type = fcString;      // score to text
  spec.fields[2].declaredSize = 5;
  spec.fields[2].minimum = "";
  Restructure(spec);
  // One event, for "ann". Row 3 has no name to lose, so it takes the default -1 without an event.
  EXPECT_EQ(events_.losses, (std::map<TDataLossCause, int>{{dlcNotConvertible, 1}}));
  EXPECT_EQ(Column("Name"), (Strings{"17", "-1", "-1"}));
  EXPECT_EQ(Column("Score"), (Strings{"3", "5", "0"}));
  EXPECT_EQ(Column("Memo"), (Strings{"memo one", "-", "pic"}));
}

// Restructure treats NaN and infinity as values that do not convert: they become NULL, each with
// an event, and the other values of the same rows are kept.
TEST_F(RestructureTest, ANumberThatIsNoNumberBecomesNullAndIsReported) {
  TableSchema spec = TableSchema().Field("Id", fcInteger).Field("F", fcFloat).Field("T", fcTimestamp).Primary({1});
  Create(spec);
  {
    testing_support::EngineRows rows(DataPath());
    for (int32_t id = 1; id <= 2; ++id) rows.Insert({{1, id}, {2, id * 1.5}, {3, id * 1000.0}});
  }
  // Records of 9 + 5 + 9 + 9 bytes from 127 + 3 x 768: F's value at 15, T's at 24.
  repair_test::PatchF64(DataPath(), 127 + 3 * 768 + 15, std::nan(""));
  // The added 32 is the length of one record and leads to row 2, so each row has one bad value and
  // one good one.
  repair_test::PatchF64(DataPath(), 127 + 3 * 768 + 32 + 24, std::numeric_limits<double>::infinity());
  // The new field gives the restructure a change to carry out; the damaged fields keep their
  // definitions.
  spec.Field("Mood", fcSmallInt);
  Restructure(spec);
  EXPECT_EQ(events_.losses, (std::map<TDataLossCause, int>{{dlcNotConvertible, 2}}));
  EXPECT_EQ(Column("F"), (Strings{"-", "3"}));
  EXPECT_EQ(Column("T"), (Strings{"1000", "-"}));
}

// Old fields are matched by field number, not by position. Number 7 is unknown to the old table,
// so Mood is a new field and existing rows get its default.
TEST_F(RestructureTest, NewFieldsTakeTheirDefaultAndOldFieldsFollowTheirNumbers) {
  CreateJournal({{1, "ann", 3, ""}, {2, "bob", 5, "m"}});
  TableSchema spec = JournalTable();
  // Score first, then a new field, then Name; the index keys follow.
  spec.fields = {spec.fields[2], Def(7, "Mood", fcSmallInt), spec.fields[0], spec.fields[1], spec.fields[3]};
  // Index 1 is Mood now, because the list has just been reordered.
  spec.fields[1].defaultValue = "12";
  // Keys in the new definition use the field numbers given there, so 7 means Mood, although it
  // ends up as field 2.
  spec.indexes.push_back(IndexDef("ByMood", {7}, kDuplicates));
  Restructure(spec);
  EXPECT_EQ(FieldNames(), (Strings{"Score", "Mood", "Id", "Name", "Memo"}));
  EXPECT_EQ(Column("Mood"), (Strings{"12", "12"}));
  EXPECT_EQ(Column("Name"), (Strings{"ann", "bob"}));
  TDataFile t;
  Open(t);
  EXPECT_EQ(write_test::CheckTable(t), "");
  // After the rebuild the numbers are the positions again, from 1 without gaps.
  for (uint16_t n = 1; n <= t.FieldCount(); ++n) EXPECT_EQ(t.GetFieldDesc(false, n).fieldNumber, n);
  EXPECT_EQ(t.GetIndexFields(0)[0], 3) << "primary key renumbered to Id's position";
  t.SelectIndexByName("ByName");
  // Name was field 2 and is now fourth, and the key of ByName has to follow it.
  EXPECT_EQ(t.GetIndexFields(t.GetCurrentIndex())[0], 4);
}

// Every write of a rebuild failing in turn: the table stays byte for byte,
// nothing is left behind, and the next attempt goes through.
TEST_F(RestructureTest, FailedWriteAnywhereLeavesTheTableAsItWas) {
  CreateJournal(kRows);
  const std::string before = TableBytes();
  TableSchema spec = JournalTable();
  spec.fields[1].declaredSize = 30;
  int64_t writes = 0;
  {
    // Count the writes of one rebuild, on a copy.
    testing_support::TempDir other;
    for (const char* ext : {".DAT", ".IDX", ".BLB"})
      ASSERT_EQ(platform::CopyFile(dir_.Path(std::string("t") + ext), other.Path(std::string("t") + ext)), 0);
    // Created after the copying, so that only the writes of the rebuild are counted.
    platform::fault::ScopedFaults faults;
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(other.Path("t.DAT"));
    // The call works on its own copy, so spec reaches the later attempts unchanged.
    TableSchema copy = spec;
    t.RestructureTable(0, 0, 1, 0, false, "", "", 512, copy.fields, copy.indexes);
    writes = platform::fault::Calls(platform::fault::Op::kWrite);
  }
  // With no writes counted, the loop below would pass without testing anything.
  ASSERT_GT(writes, 0);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    {
      platform::fault::ScopedFaults faults;
      // The -1 makes the failure last: write n and those after it fail, as on a full disk, so
      // cleaning up must work without a successful write.
      platform::fault::FailNth(platform::fault::Op::kWrite, n, ENOSPC, -1);
      TableSchema attempt = spec;
      EXPECT_NE(CatchEngineError([&] { Restructure(attempt); }).ErrorCode(), 0);
    }
    EXPECT_EQ(TableBytes(), before);
    EXPECT_EQ(dir_.List(), (Strings{"t.BLB", "t.DAT", "t.IDX"}));
    EXPECT_EQ(temp_.List(), Strings{});
  }
  // Uses the same table that has been through the failed attempts. Row 4 has no name, which shows
  // as "-".
  Restructure(spec);
  EXPECT_EQ(Column("Name"), (Strings{"ann", "bob", "ann", "-"}));
}

}  // namespace
}  // namespace restructure_test
