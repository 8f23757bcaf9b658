// Inserts, modifies and deletes: keys, free-chain reuse, record IDs, and the
// checks that refuse a write before anything changes.
#include <gtest/gtest.h>

#include "write_fixture.h"

using namespace write_test;

namespace {

// Drives insert, modify and delete through one TDataFile per scenario and judges the outcome from
// several sides: header fields while the table is open, CheckTable on the live object, and
// CheckOnDisk, RowsOnDisk or raw file bytes once it is closed. Successful writes run in shared and
// exclusive mode through the bool parameter, while refused writes compare the files before and
// after. The edit sequence is GotoId, GetCurrentRecord with true to lock, FillBuffer, ModifyRecord
// and then CloseBlobs.
class WriteRecordsTest : public WriteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WriteRecordsTest, WritesKeepEveryIndexInStep) {
  CreateJournal();
  {
    TDataFile t;
    Open(t, GetParam());
    // Names run against the IDs (ID 1 gets "n6", ID 6 gets "n1"), so an order by name is the
    // reverse of an order by ID.
    for (int32_t id = 1; id <= 6; ++id) InsertRow(t, {id, "n" + std::to_string(7 - id), id * 10, std::string(id * 300, 'a' + id)});
    EXPECT_EQ(t.Header().lastRecordId, 6u);
    EXPECT_EQ(t.CurrentRecord()->RecordNumber(), 6u);  // the new row is current

    // Delete 2, then 4: the next insert takes 4, the one after 2.
    ASSERT_TRUE(GotoId(t, 2));
    t.DeleteRecord();
    ASSERT_TRUE(GotoId(t, 4));
    t.DeleteRecord();
    EXPECT_EQ(t.Header().freeHead, 4u);
    InsertRow(t, {7, "seven", 70, "x"});
    EXPECT_EQ(t.CurrentRecord()->RecordNumber(), 4u);
    EXPECT_EQ(t.CurrentRecord()->GetRecordID(), 7u);
    EXPECT_EQ(t.Header().freeHead, 2u);
    // Both later inserts could be served from the free chain, so the next fresh record number is
    // still 7 after six appended rows and one reused slot.
    EXPECT_EQ(t.Header().nextRecordNumber, 7u);

    // A modify that moves every key, with a longer memo.
    ASSERT_TRUE(GotoId(t, 5));
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    ASSERT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
    FillBuffer(t, buffer.data(), {50, "fifty", 500, std::string(1500, 'm')});
    t.ModifyRecord(buffer.data(), true);
    CloseBlobs(t, buffer.data());
    // A successful modify gives up the lock that GetCurrentRecord took.
    EXPECT_TRUE(t.LockedRecords().empty());
    EXPECT_EQ(ReadRow(t, t.CurrentRecord()->GetBuffer()), (Row{50, "fifty", 500, std::string(1500, 'm')}));
    EXPECT_EQ(CheckTable(t), "");
  }
  // The inner block has ended, so the table object is gone before the files are examined.
  EXPECT_EQ(CheckOnDisk(), "");
  std::vector<Row> rows = RowsOnDisk();
  std::vector<int32_t> ids;
  for (const Row& r : rows) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 6, 7, 50}));
  // Index 2 is ID 6, which was never edited: 6 * 300 = 1800 characters of 'a' + 6 = 'g'.
  EXPECT_EQ(rows[2].memo, std::string(1800, 'g'));
}

INSTANTIATE_TEST_SUITE_P(SharedAndExclusive, WriteRecordsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exclusive" : "Shared"; });

class WriteRefusalTest : public WriteTest {};

// Each refused write leaves all three files byte for byte as they were.
TEST_F(WriteRefusalTest, RefusedWritesChangeNothing) {
  CreateJournal();
  {
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 3; ++id) InsertRow(t, {id, "n", id, "memo"});
  }
  struct Case {
    const char* what;
    EngineErrorCode code;
    std::function<void(TDataFile&)> write;
  };
  // Builds a case that edits row 2 into the given row. The row is captured by value because the
  // returned lambda runs long after the argument is gone.
  auto modifyTo = [](Row row) {
    return [row](TDataFile& t) {
      ASSERT_TRUE(GotoId(t, 2));
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      ASSERT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
      FillBuffer(t, buffer.data(), row);
      try {
        t.ModifyRecord(buffer.data(), true);
      } catch (...) {
        CloseBlobs(t, buffer.data());
        EXPECT_EQ(t.LockedRecords().size(), 1u);  // the edit keeps its lock
        // Rethrown so that CatchEngineError in the loop below sees the code.
        throw;
      }
    };
  };
  // Each case breaks one rule only: ID 9 is free, so just its score of -1 can be refused, and the
  // last case copies the record buffer directly, so no lock is ever taken.
  const Case cases[] = {
      {"duplicate insert", ec::DuplicateKey, [](TDataFile& t) { InsertRow(t, {2, "dup", 1, "new memo"}); }},
      {"insert below minimum", ec::MinimumValue, [](TDataFile& t) { InsertRow(t, {9, "neg", -1, "m"}); }},
      {"modify to a duplicate", ec::DuplicateKey, modifyTo({3, "x", 1, "changed"})},
      {"modify below minimum", ec::MinimumValue, modifyTo({2, "x", -5, "changed"})},
      {"modify without the record lock", ec::RecordNotFound,
       [](TDataFile& t) {
         ASSERT_TRUE(GotoId(t, 2));
         std::vector<uint8_t> buffer(t.CurrentRecord()->GetBuffer(),
                                     t.CurrentRecord()->GetBuffer() + t.LogicalRecordSize());
         t.ModifyRecord(buffer.data(), true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot precedes the open and the comparison follows the close, so bytes written by
    // either would show up too.
    const auto data = FileBytes(DataPath()), index = FileBytes(IndexPath()), blobs = FileBytes(BlobPath());
    TDataFile t;
    Open(t);
    EXPECT_EQ(CatchEngineError([&] { c.write(t); }).ErrorCode(), c.code);
    EXPECT_EQ(CheckTable(t), "");
    t.Close();
    EXPECT_EQ(FileBytes(DataPath()), data);
    EXPECT_EQ(FileBytes(IndexPath()), index);
    EXPECT_EQ(FileBytes(BlobPath()), blobs);
  }
}

TEST_F(WriteRefusalTest, SkippedUniqueChecksAcceptDuplicates) {
  CreateJournal();
  TDataFile t;
  Open(t, true);
  // Both rows below use ID 1, which the refusal test above shows is rejected with DuplicateKey
  // when the checks are on.
  t.SkipUniqueChecks = true;
  InsertRow(t, {1, "a", 1, ""});
  InsertRow(t, {1, "b", 2, ""});
  EXPECT_EQ(t.GetRecordCount(), 2);
}

TEST_F(WriteRefusalTest, ReadOnlyTableRefusesEveryWrite) {
  CreateJournal();
  {
    TDataFile t;
    Open(t);
    InsertRow(t, {1, "a", 1, ""});
  }
  TDataFile t;
  t.SetReadOnly(true);
  Open(t);
  ASSERT_TRUE(GotoId(t, 1));
  std::vector<uint8_t> buffer(t.CurrentRecord()->GetBuffer(), t.CurrentRecord()->GetBuffer() + t.LogicalRecordSize());
  // The buffer still holds ID 1, a duplicate, yet AccessDenied is expected: the read-only refusal
  // takes precedence over the key check.
  EXPECT_EQ(CatchEngineError([&] { t.InsertRecord(buffer.data()); }).ErrorCode(), ec::AccessDenied);
  EXPECT_EQ(CatchEngineError([&] { t.ModifyRecord(buffer.data(), false); }).ErrorCode(), ec::AccessDenied);
  EXPECT_EQ(CatchEngineError([&] { t.DeleteRecord(); }).ErrorCode(), ec::AccessDenied);
}

}  // namespace
