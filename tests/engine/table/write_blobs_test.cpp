// Memo fields of a record: the handle statuses, NULL after truncation, chains
// given back by a delete, saves limited to the buffer being written, and a
// failed save of a value larger than the block cache.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

using namespace write_test;

namespace {

class WriteBlobsTest : public WriteTest {
 protected:
  void SetUp() override {
    CreateJournal();
    Open(t_);
    buffer_.assign(static_cast<size_t>(t_.LogicalRecordSize()), 0);
    t_.InitRecord(buffer_.data());
  }
  TDataFile t_;
  std::vector<uint8_t> buffer_;
};

TEST_F(WriteBlobsTest, HandleStatuses) {
  uint8_t* b = buffer_.data();
  int32_t n = 0;
  char byte = 0;
  EXPECT_EQ(t_.CloseBlob(true, kMemo, b), ec::InvalidBlobHandle);     // never opened
  EXPECT_EQ(t_.OpenBlob(true, kName, b), ec::InvalidBlobField);       // not a BLOB
  EXPECT_EQ(t_.ReadBlob(true, kId, b, 0, &byte, 1, n), ec::InvalidBlobField);
  EXPECT_EQ(t_.GetBlobSize(true, kMemo, b, n), ec::InvalidBlobHandle);
  EXPECT_EQ(CatchEngineError([&] { (void)t_.OpenBlob(true, 9, b); }).ErrorCode(), ec::InvalidField);

  ASSERT_EQ(t_.OpenBlob(true, kMemo, b), ec::None);
  const int32_t handle = le::GetI32(b + t_.GetFieldDesc(true, kMemo).offset + 1);
  EXPECT_LT(handle, 0);
  EXPECT_EQ(t_.OpenBlob(true, kMemo, b), ec::None);  // open already: the same handle
  EXPECT_EQ(le::GetI32(b + t_.GetFieldDesc(true, kMemo).offset + 1), handle);
  ASSERT_EQ(t_.WriteBlob(true, kMemo, b, 0, "0123456789", 10), ec::None);
  char out[8] = {};
  EXPECT_EQ(t_.ReadBlob(true, kMemo, b, 8, out, 4, n), ec::EndOfBlob);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(out, 2), "89");
  EXPECT_TRUE(t_.IsBlobOpen(true, kMemo, b));
  EXPECT_EQ(t_.CloseBlob(true, kMemo, b), ec::None);
  EXPECT_FALSE(t_.IsBlobOpen(true, kMemo, b));
  EXPECT_EQ(le::GetI32(b + t_.GetFieldDesc(true, kMemo).offset + 1), 0);  // nothing saved: no chain

  // 64 open BLOBs at most; the 65th is refused and leaves the field alone.
  std::vector<std::vector<uint8_t>> copies(64, buffer_);
  for (auto& c : copies) ASSERT_EQ(t_.OpenBlob(true, kMemo, c.data()), ec::None);
  EXPECT_EQ(t_.OpenBlob(true, kMemo, b), ec::TooManyBlobs);
  EXPECT_EQ(le::GetI32(b + t_.GetFieldDesc(true, kMemo).offset + 1), 0);
  t_.FreeBlobBuffers();
  EXPECT_FALSE(t_.IsBlobOpen(true, kMemo, copies[0].data()));
}

TEST_F(WriteBlobsTest, TruncatedMemoIsNullAndLosesItsChain) {
  InsertRow(t_, {1, "a", 1, std::string(1000, 'x')});
  ASSERT_TRUE(GotoId(t_, 1));
  ASSERT_EQ(t_.GetCurrentRecord(buffer_.data(), true), ec::None);
  ASSERT_EQ(t_.OpenBlob(true, kMemo, buffer_.data()), ec::None);
  ASSERT_EQ(t_.TruncateBlob(true, kMemo, buffer_.data(), 0), ec::None);
  bool isNull = false;
  t_.GetFieldValue(true, kMemo, buffer_.data(), nullptr, isNull);
  EXPECT_TRUE(isNull);
  t_.ModifyRecord(buffer_.data(), true);
  const FieldDescriptor& memo = t_.GetFieldDesc(true, kMemo);
  EXPECT_EQ(le::GetI32(t_.CurrentRecord()->GetBuffer() + memo.offset + 1), 0);
  EXPECT_EQ(t_.CurrentRecord()->GetBuffer()[memo.offset], 0);  // presence byte
  EXPECT_EQ(t_.CloseBlob(true, kMemo, buffer_.data()), ec::None);
  EXPECT_EQ(CheckTable(t_), "");
}

TEST_F(WriteBlobsTest, DeleteGivesEveryBlockBack) {
  InsertRow(t_, {1, "a", 1, "small"});
  InsertRow(t_, {2, "b", 2, std::string(2000, 'm')});
  const auto size = std::filesystem::file_size(BlobPath());
  ASSERT_TRUE(GotoId(t_, 2));
  t_.DeleteRecord();
  const FieldDescriptor& memo = t_.GetFieldDesc(false, kMemo);
  EXPECT_EQ(le::GetI32(t_.GetRecord(2, 1, rdForward)->GetBuffer() + memo.offset + 1), 0);
  InsertRow(t_, {3, "c", 3, std::string(2000, 'n')});
  EXPECT_EQ(std::filesystem::file_size(BlobPath()), size);
  EXPECT_EQ(CheckTable(t_), "");
  EXPECT_EQ(RowsOnDisk().back(), (Row{3, "c", 3, std::string(2000, 'n')}));
}

// A write saves the BLOBs open in its own buffer only: another buffer's
// modified memo stays unsaved and open until that buffer is written.
TEST_F(WriteBlobsTest, WriteSavesOnlyItsOwnBuffersBlobs) {
  std::vector<uint8_t> other = buffer_;
  FillBuffer(t_, other.data(), {2, "other", 2, "other memo"});
  FillBuffer(t_, buffer_.data(), {1, "mine", 1, "my memo"});
  const auto size = std::filesystem::file_size(BlobPath());
  t_.InsertRecord(buffer_.data());
  EXPECT_TRUE(t_.IsBlobOpen(true, kMemo, other.data()));
  EXPECT_EQ(std::filesystem::file_size(BlobPath()), size + 512);  // one block: mine
  t_.InsertRecord(other.data());
  CloseBlobs(t_, buffer_.data());
  CloseBlobs(t_, other.data());
  EXPECT_EQ(RowsOnDisk(), (std::vector<Row>{{1, "mine", 1, "my memo"}, {2, "other", 2, "other memo"}}));
  EXPECT_EQ(CheckOnDisk(), "");
}

TEST_F(WriteBlobsTest, UnknownHandleInTheBufferIsRefused) {
  FillBuffer(t_, buffer_.data(), {1, "a", 1, "memo"});
  std::vector<uint8_t> stale = buffer_;
  CloseBlobs(t_, buffer_.data());
  const auto data = FileBytes(DataPath());
  EXPECT_EQ(CatchEngineError([&] { t_.InsertRecord(stale.data()); }).ErrorCode(), ec::InvalidBlobHandle);
  EXPECT_EQ(FileBytes(DataPath()), data);
}

// A memo far larger than the block cache, replaced by a larger one (its
// chain reused, then blocks appended and written to make room): a failure in
// the middle of the save (after the cache has filled) leaves the old value
// whole on disk, and the same cursor's next attempt succeeds.
TEST_F(WriteBlobsTest, FailedSaveLargerThanTheCacheKeepsTheOldValue) {
  namespace fault = platform::fault;
  const std::string oldMemo(1 << 20, 'o'), newMemo(3 << 19, 'n');
  struct Case {
    const char* name;
    bool exclusive;
    fault::Op op;
    int nth;
  };
  const Case cases[] = {
      {"shared, a read in the middle", false, fault::Op::kRead, 1000},
      {"shared, the first write", false, fault::Op::kWrite, 1},
      {"exclusive, a read in the middle", true, fault::Op::kRead, 1000},
  };
  InsertRow(t_, {1, "big", 1, oldMemo});
  t_.Close();
  const std::string base = dir_.Path("base");
  std::filesystem::create_directory(base);
  for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
    std::filesystem::copy_file(p, base + "/" + std::filesystem::path(p).filename().string());
  // A cursor on row 1, its edit buffer holding the new memo.
  auto editToNew = [&](TDataFile& t, bool exclusive, std::vector<uint8_t>& edit) {
    Open(t, exclusive);
    edit.assign(static_cast<size_t>(t.LogicalRecordSize()), 0);
    ASSERT_TRUE(GotoId(t, 1));
    ASSERT_EQ(t.GetCurrentRecord(edit.data(), true), ec::None);
    FillBuffer(t, edit.data(), {1, "big", 1, newMemo});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failing write of the flush journal's temporary file only keeps its
    // before-images in memory, and the save goes through: the first write
    // that fails the save is the first of the table's files.
    for (int nth = c.nth;; ++nth) {
      ASSERT_LT(nth, c.nth + 100) << "the save never failed";
      for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
        std::filesystem::copy_file(base + "/" + std::filesystem::path(p).filename().string(), p,
                                   std::filesystem::copy_options::overwrite_existing);
      bool threw = false;
      {
        TDataFile t;
        std::vector<uint8_t> edit;
        ASSERT_NO_FATAL_FAILURE(editToNew(t, c.exclusive, edit));
        {
          fault::ScopedFaults faults;
          fault::FailNth(c.op, nth, EIO);
          try {
            t.ModifyRecord(edit.data(), true);
          } catch (const EVarnelEngineError&) {
            threw = true;
          }
        }
        if (!threw) {
          ASSERT_EQ(c.op, fault::Op::kWrite) << "a failing read went unnoticed";
          CloseBlobs(t, edit.data());
        } else {
          EXPECT_EQ(CheckTable(t), "");
          if (!c.exclusive) {
            EXPECT_EQ(RowsOnDisk(), (std::vector<Row>{{1, "big", 1, oldMemo}}));
          }
        }
      }
      if (threw) break;
      EXPECT_EQ(RowsOnDisk(), (std::vector<Row>{{1, "big", 1, newMemo}}));
    }
    EXPECT_EQ(RowsOnDisk(), (std::vector<Row>{{1, "big", 1, oldMemo}}));
    EXPECT_EQ(CheckOnDisk(), "");
    {
      TDataFile t;
      std::vector<uint8_t> edit;
      ASSERT_NO_FATAL_FAILURE(editToNew(t, c.exclusive, edit));
      t.ModifyRecord(edit.data(), true);
      CloseBlobs(t, edit.data());
    }
    EXPECT_EQ(RowsOnDisk(), (std::vector<Row>{{1, "big", 1, newMemo}}));
    EXPECT_EQ(CheckOnDisk(), "");
  }
}

}  // namespace
