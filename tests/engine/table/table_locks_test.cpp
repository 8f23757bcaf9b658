/*
 * Covers record, table and header locks between cursors of one process and between processes, and
 * the change counters by which one cursor notices the writes of another. The fixture creates a
 * table with three records; the tests then open it through several TDataFile objects and expect a
 * lock held by one to be refused to the others. Child processes report over a channel once they
 * hold their lock, which fixes the order of steps without timing.
 */
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/engine_error.h"
#include "support/child_process.h"
#include "engine/table_fixture.h"

namespace {

using testing_support::ChildProcess;

class TableLocksTest : public TableTest {
 protected:
  void SetUp() override {
    Create(IntTable().Field("Memo", fcBlob, 0, fsMemo));
    // Three records, so that record locks have records to name.
    TDataFile table;
    Open(table, true);
    for (int i = 0; i < 3; ++i) table.AllocateRecord()->InitNew();
    table.Close();
  }
  // Few retries and a short wait keep the many refused locks from slowing the tests.
  void OpenShared(TDataFile& table) {
    Open(table, false);
    table.LockRetryCount = 2;
    table.LockWaitTime = 1;
  }
};

// Locks belong to the cursor, not to the process: a second cursor can neither take nor release
// what the first one holds, and a single locked record is enough to refuse the table lock.
TEST_F(TableLocksTest, TwoCursorsOfOneProcess) {
  TDataFile a, b;
  OpenShared(a);
  OpenShared(b);
  a.LockRecord(2);
  EXPECT_EQ(CatchEngineError([&] { b.LockRecord(2); }).ErrorCode(), ec::RecordLocked);
  EXPECT_EQ(CatchEngineError([&] { b.LockTable(); }).ErrorCode(), ec::TableLocked);
  EXPECT_EQ(CatchEngineError([&] { b.UnlockRecord(2); }).ErrorCode(), ec::CannotUnlock);
  b.LockRecord(3);
  EXPECT_TRUE(b.LockedRecords() == std::vector<uint32_t>{3});

  // Asked again while held: no second entry, and one unlock per lock.
  a.LockRecord(2);
  EXPECT_TRUE(a.LockedRecords() == std::vector<uint32_t>{2});
  // Record 2 was locked twice, so it stays locked until the second unlock.
  a.UnlockRecord(2);
  EXPECT_EQ(CatchEngineError([&] { b.LockRecord(2); }).ErrorCode(), ec::RecordLocked);
  a.UnlockRecord(2);
  EXPECT_TRUE(a.LockedRecords().empty());
  b.LockRecord(2);
  b.UnlockRecord(2);
  b.UnlockRecord(3);

  a.LockTable();
  EXPECT_TRUE(a.TableLocked());
  a.LockRecord(1);  // covered by the table lock
  EXPECT_TRUE(a.LockedRecords().empty());
  EXPECT_EQ(CatchEngineError([&] { b.LockRecord(1); }).ErrorCode(), ec::RecordLocked);
  a.UnlockTable();
  // Works only if the record lock asked for under the table lock left nothing behind.
  b.LockRecord(1);
}

// Record number 0 stands for the current record, so without one there is nothing to lock or
// unlock.
TEST_F(TableLocksTest, RecordZeroWithoutCurrentRecordIsRefused) {
  TDataFile a;
  OpenShared(a);
  a.SetCurrentRecord(nullptr);
  EXPECT_EQ(CatchEngineError([&] { a.LockRecord(0); }).ErrorCode(), ec::RecordNotFound);
  EXPECT_EQ(CatchEngineError([&] { a.UnlockRecord(0); }).ErrorCode(), ec::RecordNotFound);
  EXPECT_EQ(CatchEngineError([&] { a.LockRecord(2000001); }).ErrorCode(), ec::RecordNotFound);
  // The header byte stays free for writers.
  a.LockHeader();
  a.UnlockHeader();
}

// With the table open exclusively nobody else can be there, so the calls succeed but record no
// lock.
TEST_F(TableLocksTest, ExclusiveTablesTakeNoLocks) {
  TDataFile a;
  Open(a, true);
  a.LockRecord(1);
  a.LockTable();
  a.UnlockRecord(1);
  a.UnlockTable();
  EXPECT_TRUE(a.LockedRecords().empty());
  EXPECT_FALSE(a.TableLocked());
}

TEST_F(TableLocksTest, AnotherProcessAndAKilledHolder) {
  const std::string path = dir_.Path("t.DAT");
  ChildProcess child([&](ChildProcess::Channel& ch) {
    TDataFile c;
    c.SetFileName(path);
    c.Open();
    c.LockRecord(1);
    ch.Send('r');
    ch.Receive();
    c.LockTable();  // fails: the parent holds record 3
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'r');
  TDataFile a;
  OpenShared(a);
  EXPECT_EQ(CatchEngineError([&] { a.LockRecord(1); }).ErrorCode(), ec::RecordLocked);
  EXPECT_EQ(CatchEngineError([&] { a.LockTable(); }).ErrorCode(), ec::TableLocked);
  // Must be held before 'g' is sent, because this lock is what makes the child's LockTable fail.
  a.LockRecord(3);
  child.Send('g');
  EXPECT_EQ(child.Wait(), 99);  // its LockTable raised
  // The child is gone, and its locks with it.
  a.LockRecord(1);
  a.UnlockRecord(3);
  a.UnlockRecord(1);

  // The holder waits for a byte that is not sent, so its table lock ends with the killed process
  // and not through an unlock.
  ChildProcess holder([&](ChildProcess::Channel& ch) {
    TDataFile c;
    c.SetFileName(path);
    c.Open();
    c.LockTable();
    ch.Send('r');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(holder.Receive(), 'r');
  EXPECT_EQ(CatchEngineError([&] { a.LockRecord(2); }).ErrorCode(), ec::RecordLocked);
  holder.Kill();
  a.LockRecord(2);
  a.UnlockRecord(2);
  a.LockTable();
  a.UnlockTable();
}

// The header lock is held from before the record is added until after the flush. The other cursor
// keeps its old headers until BeginRead, where it sees the next record number go from 4 to 5.
TEST_F(TableLocksTest, FlushMovesAllThreeCountersAndTheOtherCursorSeesIt) {
  TDataFile a, b;
  OpenShared(a);
  OpenShared(b);
  const uint32_t data = a.Header().changeCounter;
  const uint32_t index = a.IndexFile()->Header().changeCounter;
  const uint32_t blob = a.BlobFile()->GetChangeCounter();
  a.LockHeader();
  a.SetHeaderLocked(true);
  a.AllocateRecord()->InitNew();
  a.Flush();
  a.UnlockHeader();
  EXPECT_EQ(a.Header().changeCounter, data + 1);
  EXPECT_EQ(a.IndexFile()->Header().changeCounter, index + 1);
  EXPECT_EQ(a.BlobFile()->GetChangeCounter(), blob + 1);

  EXPECT_EQ(b.Header().nextRecordNumber, 4u);
  b.BeginRead();
  b.BeginRead();  // nested
  EXPECT_EQ(b.Header().nextRecordNumber, 5u);
  EXPECT_EQ(b.IndexFile()->Header().changeCounter, index + 1);
  EXPECT_EQ(b.BlobFile()->GetChangeCounter(), blob + 1);
  EXPECT_TRUE(b.IndexFile()->HeaderCurrent());
  b.EndRead();
  // Reads are counted: the first EndRead closes only the inner one, and the headers stop counting
  // as current after the second.
  EXPECT_TRUE(b.IndexFile()->HeaderCurrent());
  b.EndRead();
  EXPECT_FALSE(b.IndexFile()->HeaderCurrent());
  b.EndRead();  // unbalanced: nothing
}

}  // namespace
