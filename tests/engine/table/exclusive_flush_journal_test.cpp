// The flush of an exclusive table reads back everything it will overwrite,
// as much as its caches hold; what does not stay in memory goes to an
// unnamed temporary file beside the table. Failing any write of the table's
// files in that flush leaves the three files as they were and nothing else
// in the folder; a failing write of the temporary file only keeps the
// before-images in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/index/index_file.h"
#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

using namespace write_test;
namespace fault = platform::fault;

namespace {

class ExclusiveFlushJournalTest : public WriteTest {
 protected:
  static constexpr int kRows = 60;
  void SetUp() override {
    WriteTest::SetUp();
    CreateJournal();
    TDataFile t;
    Open(t, true);
    for (int32_t id = 1; id <= kRows; ++id)
      InsertRow(t, {id, "row " + std::to_string(id % 9), id % 5, std::string(8000, static_cast<char>('a' + id % 26))});
  }
  std::string Files() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX") + "|" + dir_.Read("t.BLB"); }
  void PutBack(const std::string& data, const std::string& index, const std::string& blobs) {
    dir_.Write("t.DAT", data);
    dir_.Write("t.IDX", index);
    dir_.Write("t.BLB", blobs);
  }
};

TEST_F(ExclusiveFlushJournalTest, FailingAnyWriteOfALargeFlushLeavesTheFilesAsTheyWere) {
  const std::string data = dir_.Read("t.DAT"), index = dir_.Read("t.IDX"), blobs = dir_.Read("t.BLB");
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 1000) << "the flush never got through";
    SCOPED_TRACE("failing write " + std::to_string(k));
    PutBack(data, index, blobs);
    TDataFile t;
    Open(t, true);
    for (int32_t id = 1; id <= kRows; id += 2) {
      ASSERT_TRUE(GotoId(t, id));
      t.DeleteRecord();
    }
    // Far more than two 64 KiB chunks of before-images: most of them leave memory.
    const size_t pending = t.Cache().DirtyRecords().size() * static_cast<size_t>(t.RecordSize()) +
                           t.IndexFile()->Cache().DirtyOffsets().size() * 4096 +
                           t.BlobFile()->DirtyBlockOffsets().size() * static_cast<size_t>(t.BlobFile()->GetBlockSize());
    ASSERT_GT(pending, size_t{3} * 64 * 1024);
    const std::string before = Files();
    bool failed = false;
    int64_t injected = 0;
    {
      fault::ScopedFaults faults;
      fault::FailNth(fault::Op::kWrite, k, EIO);
      try {
        t.Flush();
      } catch (const EVarnelEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), ec::WriteError);
        failed = true;
      }
      injected = fault::Injected();
    }
    // Nothing else beside the table but its rollback journal (empty once a
    // flush is complete).
    EXPECT_EQ(dir_.List().size(), std::filesystem::exists(dir_.Path("t.JNL")) ? 4u : 3u);
    if (failed) {
      EXPECT_EQ(Files(), before);
      continue;
    }
    // A write of the temporary file that fails keeps the rest in memory.
    t.Close();
    EXPECT_EQ(CheckOnDisk(), "");
    EXPECT_EQ(RowsOnDisk().size(), static_cast<size_t>(kRows / 2));
    if (injected == 0) break;
  }
}

}  // namespace
