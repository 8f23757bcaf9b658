/*
 * Makes each of a flush's four writes fail in turn and checks that the data, index and BLOB files
 * keep their old bytes. The cursor must drop the pending record, read its headers again and be
 * able to flush afterwards, all under the same header lock.
 */
#include <cerrno>
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/engine_error.h"
#include "engine/table_fixture.h"
#include "support/file_faults/fault_injection.h"

namespace {

class TableFlushTest : public TableTest {};

TEST_F(TableFlushTest, FlushFailingPartWayLeavesAllThreeFilesAsTheyWere) {
  Create(IntTable().Field("Memo", fcBlob, 0, fsMemo));
  // Records, data header, index header, BLOB header: each write fails once.
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    // Read anew in each round, because the successful flush at the end of the round before changed
    // the headers.
    const std::string data = dir_.Read("t.DAT"), index = dir_.Read("t.IDX"), blob = dir_.Read("t.BLB");
    TDataFile table;
    Open(table, false);
    const uint32_t counter = table.Header().changeCounter;
    table.LockHeader();
    table.SetHeaderLocked(true);
    TRecord* r = table.AllocateRecord();
    r->InitNew();
    {
      platform::fault::ScopedFaults faults;
      platform::fault::FailNth(platform::fault::Op::kWrite, failing, EIO);
      EXPECT_EQ(CatchEngineError([&] { table.Flush(); }).ErrorCode(), ec::WriteError);
    }
    EXPECT_EQ(dir_.Read("t.DAT"), data);
    EXPECT_EQ(dir_.Read("t.IDX"), index);
    EXPECT_EQ(dir_.Read("t.BLB"), blob);
    // The cursor reads the files again: no record was added.
    EXPECT_EQ(table.Header().nextRecordNumber, 1u);
    EXPECT_EQ(table.Cache().Count(), 0u);
    table.Flush();  // works again, headers only
    EXPECT_EQ(table.Header().changeCounter, counter + 1);
    table.UnlockHeader();
    table.Close();
    // Compares the size only, since the counters in the header have moved by now; an equal size
    // means that no record was appended.
    EXPECT_EQ(dir_.Read("t.DAT").size(), data.size());
  }
}

}  // namespace
