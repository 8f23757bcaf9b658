// Table repair: preconditions, refusals that leave the files untouched, and
// the fixes of the header, the descriptors, the records and their IDs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/repair/data_file_repair_log.h"
#include "repair_fixture.h"
#include "support/engine_tables.h"
#include "support/file_faults/fault_injection.h"

namespace {

using namespace repair_test;

// Repairs a table with nothing wrong in it. Its two deleted rows are ordinary content, so the log
// must stay empty. Progress follows physical records, not live rows: twelve records give twelve
// reports although only ten rows come back from the audit.
TEST_F(RepairTest, SoundTableIsRebuiltSilentlyWithProgressForEveryRecord) {
  const auto rows = MakeRows(12, {4, 9});
  Build(rows);
  // Collected as a flat list of pairs, the record number and then the percentage, which is why the
  // expected list grows by two per record.
  std::vector<int32_t> progress;
  EXPECT_EQ(repair_test::Repair(path_, &progress), std::vector<std::string>{});
  std::vector<int32_t> expected;
  for (int r = 1; r <= 12; ++r) {
    expected.push_back(r);
    // Whole-number division rounds down: record 5 of 12 gives 41, and 100 is reached at record 12.
    expected.push_back(r * 100 / 12);
  }
  EXPECT_EQ(progress, expected);
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  EXPECT_EQ(live, Live(rows));
}

// RepairTable must reject three states of the table object, each with its own error code, without
// changing the files. The in-memory table at the end is different: its repair is accepted and does
// nothing.
TEST_F(RepairTest, PreconditionsAreCheckedBeforeAnythingChanges) {
  Build(MakeRows(3));
  const auto before = Snapshot();
  struct Case {
    const char* what;
    std::function<void(TDataFile&)> setUp;
    EngineErrorCode code;
  };
  // The open table is read-only as well, so its expected code also fixes the order of the checks:
  // being open is reported ahead of being read-only. The shared table sets nothing but the file
  // name, so not being exclusive is the default.
  const Case cases[] = {
      {"open",
       [&](TDataFile& t) {
         t.SetExclusive(true);
         t.SetReadOnly(true);  // its own close writes nothing
         t.SetFileName(path_);
         t.Open();
       },
       ec::AlreadyInUse},
      {"shared", [&](TDataFile& t) { t.SetFileName(path_); }, ec::NeedsExclusive},
      {"read-only", [&](TDataFile& t) { t.SetExclusive(true); t.SetReadOnly(true); t.SetFileName(path_); },
       ec::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, destroyed at the end of the pass, so that the table opened
    // exclusively by the first case is released before the next case and before the final
    // snapshot.
    TDataFile table;
    c.setUp(table);
    EXPECT_EQ(CatchEngineError([&] { table.RepairTable(); }).ErrorCode(), c.code);
  }
  // EXPECT_TRUE on purpose: EXPECT_EQ would print the binary contents of the files on a mismatch.
  EXPECT_TRUE(Snapshot() == before);

  // An in-memory table has no files to mend. The repair must return without an error, without
  // calling either handler and without leaving the table open, even though the name belongs to no
  // table created here.
  TDataFile memory;
  memory.SetInMemory(true);
  memory.SetExclusive(true);
  memory.SetFileName("nowhere");
  bool called = false;
  memory.OnRepairLog = [&](void*, const std::string&) { called = true; };
  memory.OnRepairProgress = [&](void*, int32_t, uint16_t) { called = true; };
  memory.RepairTable();
  EXPECT_FALSE(called);
  EXPECT_FALSE(memory.IsOpen());
}

// Damage that leaves too little to rebuild from must end in a specific error code, with the table
// closed, no log line written and the files exactly as the damage left them.
TEST_F(RepairTest, UntrustworthyTablesAreRefusedWithTheFilesUntouched) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    EngineErrorCode code;
  };
  // Offsets are file positions. In the index file, descriptors start at 14, with the key length at
  // +31 and two-byte key field numbers from +54, so +54 + 4 is the third number and the second
  // stays empty. A key definition with one of the two intact can be mended, as the next test
  // shows; here both are off.
  const Case cases[] = {
      {"data file version", [&] { PatchFile(File("DAT"), 8, "\x02", 1); }, ec::WrongVersion},
      {"index file version", [&] { PatchFile(File("IDX"), 8, "\x02", 1); }, ec::WrongVersion},
      {"BLOB file version", [&] { PatchFile(File("BLB"), 8, "\x02", 1); }, ec::WrongVersion},
      {"index file missing", [&] { std::filesystem::remove(File("IDX")); }, ec::InvalidPath},
      {"BLOB file missing", [&] { std::filesystem::remove(File("BLB")); }, ec::InvalidPath},
      // the primary index (slot 0) naming field 9 of 4
      {"primary index names a missing field", [&] { PatchU16(File("IDX"), 14 + 54, 9); }, ec::InvalidIndexField},
      {"key length and field numbers both off",
       [&] {
         PatchU16(File("IDX"), 14 + 31, 6);
         PatchU16(File("IDX"), 14 + 54 + 4, 2);  // a second number behind a gap
       },
       ec::IndexPagesCorrupt},
      {"index count beyond 30", [&] { PatchFile(File("IDX"), 13, "\x28", 1); }, ec::IndexPagesCorrupt},
      {"unknown field type", [&] { PatchFile(File("DAT"), 127 + 768 + 84, "\x63", 1); }, ec::RecordsCorrupt},
      {"string longer than 250", [&] { PatchFile(File("DAT"), 127 + 768 + 86, "\xFF", 1); }, ec::RecordsCorrupt},
      {"record size that divides nothing",
       [&] {
         // A wrong record size alone is repairable, as the "record size" case of the next test
         // shows. The three stray bytes behind the fifth record also spoil the length of the data,
         // so neither value can confirm the other.
         PatchU16(File("DAT"), 21, 40);
         PatchFile(File("DAT"), kDataStart + 5 * kRecordSize, "abc", 3);
       },
       ec::RecordsCorrupt},
      {"BLOB block size", [&] { PatchU32(File("DAT"), 4, 100000); }, ec::BlobsCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The damage of the previous case is still on disk, and may include a removed file, so the
    // table is created again from nothing. Recreate copes with a missing file because
    // std::filesystem::remove just returns false for it.
    BuildAfresh(MakeRows(5));
    c.damage();
    // Taken after the damage, because the damaged state is what a refused repair has to preserve.
    const auto before = Snapshot();
    bool logged = false;
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path_);
    table.OnRepairLog = [&](void*, const std::string&) { logged = true; };
    EXPECT_EQ(CatchEngineError([&] { table.RepairTable(); }).ErrorCode(), c.code);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_FALSE(logged);
    EXPECT_TRUE(Snapshot() == before);
  }
}

// Each case damages one part of a sound table and expects an exact log, the full set of live rows,
// and silence from a second repair, which shows that the first one really wrote its fix to the
// files.
TEST_F(RepairTest, HeaderDescriptorAndIndexFileFaultsAreFixedAndReported) {
  // The data file begins with a 127-byte header followed by field descriptors of 768 bytes each.
  // Name is the second field, so its descriptor starts at 895, with the field number at +0, the
  // storage size at +88 and the field offset at +90.
  const int64_t nameDescriptor = 127 + 768;
  const int slot0 = 14, slot1 = 14 + 120;  // index descriptors: key length +31, field count +37
  const std::string rebuilt = repair_log::IndexFileRebuilt("t.IDX");
  const uint32_t last = 7;  // rows 1..7, row 3 deleted
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> log;
  };
  // The log is compared as a whole, order included, so a damaged key length must report the
  // definition first and the rebuilt file second. An empty list marks damage that is mended
  // without a word. In the last case the low byte of the field number stays 2 and the high byte
  // becomes 0x10, which reads as 0x1002, or 4098.
  const Case cases[] = {
      {"record size", [&] { PatchU16(File("DAT"), 21, 23); }, {repair_log::RecordLength()}},
      {"record count too high", [&] { PatchU32(File("DAT"), 13, last + 6); }, {repair_log::RecordCount()}},
      {"record count too low", [&] { PatchU32(File("DAT"), 13, 2); }, {repair_log::RecordCount()}},
      {"torn append",
       [&] { PatchFile(File("DAT"), RecordAt(last + 1), "torn record", 11); },
       {repair_log::RecordAlignment()}},
      {"field offset", [&] { PatchU16(File("DAT"), nameDescriptor + 90, 99); }, {repair_log::FieldOffset("Name")}},
      {"field number", [&] { PatchU16(File("DAT"), nameDescriptor, 7); }, {repair_log::FieldNumber("Name")}},
      {"BLOB field count", [&] { PatchU16(File("DAT"), 25, 0); }, {repair_log::BlobCount()}},
      {"last record ID", [&] { PatchU32(File("DAT"), 17, 2); }, {repair_log::RecordId()}},
      {"free-chain head", [&] { PatchU32(File("DAT"), 9, 12345); }, {}},
      {"garbage link of a deleted record", [&] { PatchU32(File("DAT"), RecordAt(3) + 1, 999); }, {}},
      {"storage size", [&] { PatchFile(File("DAT"), nameDescriptor + 88, "\x05", 1); }, {}},
      // A damaged index file is rebuilt like any other, but the log says so;
      // a key definition whose field numbers are intact is mended from them.
      {"file cut after the header",
       [&] { std::filesystem::resize_file(File("IDX"), 4096); },
       {rebuilt}},
      {"file cut inside a page",
       [&] { std::filesystem::resize_file(File("IDX"), 4096 + 2000); },
       {rebuilt}},
      {"entry count of the primary leaf", [&] { PatchU16(File("IDX"), 4096 + 1, 3); }, {rebuilt}},
      {"stray byte behind the entries", [&] { PatchFile(File("IDX"), 2 * 4096 - 1, "\x5A", 1); }, {rebuilt}},
      {"record count in the header", [&] { PatchU32(File("IDX"), 3974, 9); }, {rebuilt}},
      {"key field count 1 read as 3",
       [&] { PatchFile(File("IDX"), slot0 + 37, "\x03", 1); },
       {repair_log::IndexDefinition("")}},
      {"key field count 0", [&] { PatchFile(File("IDX"), slot1 + 37, "\x00", 1); },
       {repair_log::IndexDefinition("ByName")}},
      {"key length", [&] { PatchU16(File("IDX"), slot0 + 31, 6); },
       {repair_log::IndexDefinition(""), rebuilt}},
      // A secondary index on a field the table lacks goes; its rows stay.
      {"secondary key field 2 read as 4098", [&] { PatchFile(File("IDX"), slot1 + 55, "\x10", 1); },
       {repair_log::IndexDropped("ByName")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 3 is deleted so that the cases on the free chain and on a deleted record's link have
    // something to damage.
    const auto rows = MakeRows(static_cast<int>(last), {3});
    BuildAfresh(rows);
    c.damage();
    EXPECT_EQ(Repair(), c.log);
    std::vector<Row> live;
    EXPECT_EQ(Audit(path_, &live), "");
    EXPECT_EQ(live, Live(rows));
    EXPECT_EQ(Repair(), std::vector<std::string>{});
  }
}

// The same damage as the last case above, seen from Open: the table cannot be opened at all until
// a repair has removed the index.
TEST_F(RepairTest, AKeyOnAFieldTheTableLacksIsRefusedAtOpenUntilRepairDropsIt) {
  const auto rows = MakeRows(5);
  Build(rows);
  PatchFile(File("IDX"), 14 + 120 + 55, "\x10", 1);  // "ByName" on field 4098
  // Shared and exclusive opening must refuse alike; the message has to name both the field number
  // and the index, so that a user can tell what is wrong.
  for (const bool exclusive : {false, true}) {
    TDataFile table;
    table.SetExclusive(exclusive);
    table.SetFileName(path_);
    const EVarnelEngineError e = CatchEngineError([&] { table.Open(); });
    EXPECT_EQ(e.ErrorCode(), ec::InvalidIndexField);
    EXPECT_NE(std::string(e.what()).find("Invalid field number 4098 specified in index ByName"), std::string::npos)
        << e.what();
    EXPECT_FALSE(table.IsOpen());
  }
  EXPECT_EQ(Repair(), std::vector<std::string>{repair_log::IndexDropped("ByName")});
  TDataFile table;
  table.SetFileName(path_);
  table.Open();
  // ByName was the only secondary index, so the count falls to zero while the five rows stay.
  EXPECT_EQ(table.GetIndexCount(), 0);
  EXPECT_EQ(table.GetRecordCount(), 5);
}

// With a BLOB field count in the header, a missing BLOB file is refused with InvalidPath. Here the
// count is zero, so the repair goes on, finds the BLOB fields in the descriptors, restores the
// count and creates the file.
TEST_F(RepairTest, BlobFieldsFoundWithoutAHeaderCountGetTheirFile) {
  Build(MakeRows(4));
  PatchU16(File("DAT"), 25, 0);
  std::filesystem::remove(File("BLB"));
  // One line for each reference that now leads nowhere. Record 3 appears twice because it has both
  // a memo and a picture; the other three have a memo only.
  EXPECT_EQ(Repair(), (std::vector<std::string>{repair_log::BlobCount(), repair_log::BlobOffset(1),
                                                repair_log::BlobOffset(2), repair_log::BlobOffset(3),
                                                repair_log::BlobOffset(3), repair_log::BlobOffset(4)}));
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  ASSERT_EQ(live.size(), 4u);
  for (const Row& row : live) EXPECT_TRUE(row.memo.empty() && row.pic.empty());
  // The size of a new BLOB file that holds no memo or picture yet.
  EXPECT_EQ(ReadFile(File("BLB")).size(), 512u);
}

// When two records share a primary key, the one earlier in the file stays and the later one is
// dropped, from the table and from its indexes.
TEST_F(RepairTest, SecondRecordWithAPrimaryKeyIsDroppedWithItsKeys) {
  auto rows = MakeRows(6);
  Build(rows);
  // The extra 1 skips the byte in front of the field's value, so that only the number is changed.
  PatchU32(File("DAT"), RecordAt(5) + kIdAt + 1, 2);  // row 5 now repeats Id 2
  EXPECT_EQ(Repair(), std::vector<std::string>{repair_log::RebuildFailure(5)});
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  // Index 4 is row 5; row 2, the first holder of the Id, must survive unchanged.
  rows.erase(rows.begin() + 4);
  EXPECT_EQ(live, rows);
  EXPECT_EQ(Repair(), std::vector<std::string>{});
}

// Record IDs are separate from the Id field and sit at +5 in each record. Three faults are set: a
// zero, a copy of record 1's ID, and an ID above the header's last one.
TEST_F(RepairTest, RecordIdsBecomeUniqueAndNewOnesFollowTheHighest) {
  Build(MakeRows(6));
  const auto id = [&](uint32_t r) { return ReadU32(File("DAT"), RecordAt(r) + 5); };
  PatchU32(File("DAT"), RecordAt(2) + 5, 0);
  PatchU32(File("DAT"), RecordAt(4) + 5, id(1));
  PatchU32(File("DAT"), RecordAt(6) + 5, 50);  // above the header's last ID
  // The zero ID of record 2 is replaced without a line of its own; the duplicate and the header's
  // last ID are reported.
  EXPECT_EQ(Repair(), (std::vector<std::string>{repair_log::DuplicateRecordId(4), repair_log::RecordId()}));
  EXPECT_EQ(Audit(path_), "");
  // Record 2 gets 51 although the 50 stands later, in record 6. The highest ID must therefore be
  // known before the first new one is given out, or a new ID could collide with one further on.
  EXPECT_EQ(id(2), 51u);
  EXPECT_EQ(id(4), 52u);
  EXPECT_EQ(ReadU32(File("DAT"), 17), 52u);
}

// NaN and infinity have no usable place in an index or a column. The repair turns them into NULL,
// reports field and record, and keeps the row reachable through both indexes.
TEST_F(RepairTest, ANumberThatIsNoNumberBecomesNullAndItsRowStays) {
  const std::string path = dir_.Path("n.DAT");
  testing_support::TableSchema()
      .Field("Id", fcInteger)
      .Field("F", fcFloat)
      .Field("T", fcTimestamp)
      .Primary({1})
      .Index("ByF", {2}, kDuplicates)
      .Create(path);
  {
    testing_support::EngineRows rows(path);
    for (int32_t id = 1; id <= 3; ++id) rows.Insert({{1, id}, {2, id * 1.5}, {3, id * 86400000.0}});
  }
  // Records of 9 + 5 + 9 + 9 bytes from 127 + 3 x 768: F at 15, T at 24.
  const auto at = [](uint32_t r, int field) { return 127 + 3 * 768 + int64_t{r - 1} * 32 + field + 1; };
  // The lambda takes the offset of the field's leading byte and adds 1 to reach the value. For
  // record 2 and F that is 127 + 2304 + 32 + 14 + 1 = 2478.
  PatchF64(path, at(2, 14), std::nan(""));
  PatchF64(path, at(3, 23), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(repair_test::Repair(path), (std::vector<std::string>{repair_log::NonFiniteValue("F", 2),
                                                     repair_log::NonFiniteValue("T", 3)}));
  EXPECT_EQ(repair_test::Repair(path), std::vector<std::string>{});
  TDataFile t;
  t.SetFileName(path);
  t.Open();
  std::vector<uint8_t> record(static_cast<size_t>(t.GetRecordSize()));
  std::vector<std::string> shown;
  // The empty name selects the primary index.
  for (const char* index : {"", "ByF"}) {
    t.SelectIndexByName(index);
    t.First();
    while (t.GetNextRecord(record.data()) == ec::None) {
      std::string row;
      for (uint16_t n = 2; n <= 3; ++n) {
        uint8_t value[8] = {};
        bool isNull = true;
        t.GetFieldValue(true, n, record.data(), value, isNull);
        // Dividing by the factor used on insertion gives back the row's Id, so each row becomes
        // two characters, one for F and one for T: "-2" is row 2 with F set to NULL.
        row += isNull ? "-" : std::to_string(le::GetF64(value) / (n == 2 ? 1.5 : 86400000.0)).substr(0, 1);
      }
      shown.push_back(row);
    }
  }
  // Every row under the primary index and under the index on F (NULL first).
  EXPECT_EQ(shown, (std::vector<std::string>{"11", "-2", "3-", "-2", "11", "3-"}));
}

}  // namespace

namespace {

using namespace repair_test;

// Interrupts a repair at each read, write and truncation in turn. Whatever half-finished state
// this leaves, the next undisturbed repair must bring back the same rows.
TEST_F(RepairTest, FailureAtAnyFileOperationLosesNoRowAndTheNextRepairCompletes) {
  using platform::fault::Op;
  auto rows = MakeRows(30, {7, 20});
  Build(rows);
  // Damage that gives every phase work: a torn append, a wrong count, a cut chain.
  PatchFile(File("DAT"), static_cast<int64_t>(ReadFile(File("DAT")).size()), "torn", 4);
  PatchU32(File("DAT"), 13, 3);
  // Reads where row 4's memo starts from its record and overwrites the four bytes at +4 of that
  // block, which cuts the chain behind it.
  PatchU32(File("BLB"), ReadU32(File("DAT"), RecordAt(4) + kMemoAt + 1) + 4, 100);
  const auto damaged = Snapshot();
  for (Op op : {Op::kRead, Op::kWrite, Op::kTruncate}) {
    int64_t calls = 0;
    {
      // An undisturbed run that counts the calls of this kind, which sets the bound of the loop
      // below.
      platform::fault::ScopedFaults faults;
      Repair();
      calls = platform::fault::Calls(op);
      EXPECT_GT(calls, 0);
    }
    for (int64_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + ", call " + std::to_string(n));
      // The counting run and each earlier pass have repaired the files, so the damage is put back
      // before every attempt.
      for (const auto& [ext, bytes] : damaged) WriteFile(File(ext), bytes);
      {
        platform::fault::ScopedFaults faults;
        platform::fault::FailNth(op, static_cast<int>(n), EIO);
        // The failing call may or may not end the repair with an engine error; either is accepted,
        // since the test is about what the next repair makes of the files.
        try {
          Repair();
        } catch (const EVarnelEngineError&) {
        }
      }
      // Runs after the faults are gone. Its log is not compared, because what is left to report
      // depends on how far the interrupted run got.
      Repair();
      std::vector<Row> live;
      ASSERT_EQ(Audit(path_, &live), "");
      ASSERT_EQ(live.size(), Live(rows).size());
      // Index 3 is row 4, as the first deleted row is 7. Its memo had 1200 bytes, of which the cut
      // chain leaves the 494 held by the first block.
      EXPECT_EQ(live[3].memo.size(), 494u);
      EXPECT_EQ(Repair(), std::vector<std::string>{});
    }
  }
}

}  // namespace
