// The edit of a record between cursors: its lock through failed posts and
// cancel, an unchanged post, and a record deleted under the cursor that
// stands on it.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/child_process.h"
#include "write_fixture.h"

using namespace write_test;
using testing_support::ChildProcess;

namespace {

class WriteEditTest : public WriteTest {
 protected:
  void MakeRows(int32_t count) {
    CreateJournal();
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= count; ++id) InsertRow(t, {id, "r" + std::to_string(id), id, "memo " + std::to_string(id)});
  }
  static EngineErrorCode TryLock(TDataFile& t, int32_t id) {
    EXPECT_TRUE(GotoId(t, id));
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    try {
      const EngineErrorCode code = t.GetCurrentRecord(buffer.data(), true);
      if (code == ec::None) t.UnlockRecord(0);
      return code;
    } catch (const EVarnelEngineError& e) {
      return e.ErrorCode();
    }
  }
};

TEST_F(WriteEditTest, FailedPostKeepsTheLockAndCancelReleasesIt) {
  MakeRows(3);
  TDataFile a, b;
  Open(a);
  Open(b);
  b.LockRetryCount = 0;
  ASSERT_TRUE(GotoId(a, 2));
  std::vector<uint8_t> buffer(static_cast<size_t>(a.LogicalRecordSize()));
  ASSERT_EQ(a.GetCurrentRecord(buffer.data(), true), ec::None);
  EXPECT_EQ(TryLock(b, 2), ec::RecordLocked);

  PutInt(a, buffer.data(), kId, 3);  // a duplicate
  EXPECT_EQ(CatchEngineError([&] { a.ModifyRecord(buffer.data(), true); }).ErrorCode(), ec::DuplicateKey);
  EXPECT_EQ(TryLock(b, 2), ec::RecordLocked);

  a.UnlockRecord(0);  // cancel
  EXPECT_EQ(TryLock(b, 2), ec::None);
  EXPECT_EQ(CheckTable(a), "");
}

TEST_F(WriteEditTest, UnchangedPostMovesTheCountersNotTheKeys) {
  MakeRows(3);
  const auto before = FileBytes(IndexPath());
  TDataFile a;
  Open(a);
  ASSERT_TRUE(GotoId(a, 2));
  std::vector<uint8_t> buffer(static_cast<size_t>(a.LogicalRecordSize()));
  ASSERT_EQ(a.GetCurrentRecord(buffer.data(), true), ec::None);
  a.ModifyRecord(buffer.data(), true);
  EXPECT_TRUE(a.LockedRecords().empty());
  const auto after = FileBytes(IndexPath());
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(le::GetU32(after.data()), le::GetU32(before.data()) + 1);
  EXPECT_TRUE(std::equal(after.begin() + kIndexHeaderSize, after.end(), before.begin() + kIndexHeaderSize));
  EXPECT_EQ(RowsOnDisk()[1], (Row{2, "r2", 2, "memo 2"}));
}

// Cursor A stands on row 5; another process deletes it (and, in one case,
// inserts a row that takes its physical record). A's delete or edit is
// refused with 8710 and every other row survives.
TEST_F(WriteEditTest, RecordDeletedUnderTheCursor) {
  struct Case {
    const char* what;
    bool reinsert;
    bool edit;
  };
  const Case cases[] = {{"delete after delete", false, false},
                        {"edit after delete", false, true},
                        {"delete after reuse", true, false},
                        {"edit after reuse", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeRows(8);
    std::vector<Row> expected = RowsOnDisk();
    expected.erase(expected.begin() + 4);
    if (c.reinsert) expected.push_back({100, "new", 100, "new memo"});
    ChildProcess other([&](ChildProcess::Channel& ch) {
      if (ch.Receive() != 'g') return 1;
      TDataFile b;
      Open(b);
      if (!GotoId(b, 5)) return 2;
      b.DeleteRecord();
      if (c.reinsert) InsertRow(b, {100, "new", 100, "new memo"});
      ch.Send('d');
      return 0;
    });
    {
      TDataFile a;
      Open(a);
      ASSERT_TRUE(GotoId(a, 5));
      const uint32_t stoodOn = a.CurrentRecord()->RecordNumber();
      other.Send('g');
      ASSERT_EQ(other.Receive(), 'd');
      EXPECT_EQ(other.Wait(), 0);
      if (c.edit) {
        std::vector<uint8_t> buffer(a.CurrentRecord()->GetBuffer(),
                                    a.CurrentRecord()->GetBuffer() + a.LogicalRecordSize());
        EXPECT_EQ(a.GetCurrentRecord(buffer.data(), true), ec::RecordNotFound);
        EXPECT_TRUE(a.LockedRecords().empty());
      } else {
        EXPECT_EQ(CatchEngineError([&] { a.DeleteRecord(); }).ErrorCode(), ec::RecordNotFound);
      }
      if (c.reinsert) {
        EXPECT_FALSE(a.GetRecord(stoodOn, 1, rdForward)->IsDeleted());
      }
    }
    EXPECT_EQ(RowsOnDisk(), expected);
    EXPECT_EQ(CheckOnDisk(), "");
    for (const char* ext : {"t.DAT", "t.IDX", "t.BLB"}) std::remove(dir_.Path(ext).c_str());
  }
}

// Process B holds row 2's lock; A asks for it and waits in the engine's lock
// wait while B posts a new score. A's wait must leave B free to post: A
// gets the row with B's score, with short and with long waits alike.
TEST_F(WriteEditTest, LockWaitLetsTheHolderPostAndThenReadsItsChange) {
  struct Case {
    const char* what;
    uint8_t retries;
    uint16_t waitMs;
  };
  // Retry budgets of 5 s and 25 s: far beyond the holder's post, so that a
  // busy machine slowing the holder down does not end A's wait.
  const Case cases[] = {{"short waits", 255, 20}, {"long waits", 255, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeRows(3);
    ChildProcess holder([&](ChildProcess::Channel& ch) {
      TDataFile b;
      Open(b);
      b.LockRetryCount = c.retries;
      b.LockWaitTime = c.waitMs;
      if (!GotoId(b, 2)) return 1;
      std::vector<uint8_t> buffer(static_cast<size_t>(b.LogicalRecordSize()));
      if (b.GetCurrentRecord(buffer.data(), true) != ec::None) return 2;
      PutInt(b, buffer.data(), kScore, 77);
      ch.Send('l');
      // A asks for the lock right after its word, well before this post.
      if (ch.Receive() != 'w') return 3;
      b.ModifyRecord(buffer.data(), true);
      ch.Send('p');
      return 0;
    });
    {
      TDataFile a;
      Open(a);
      a.LockRetryCount = c.retries;
      a.LockWaitTime = c.waitMs;
      ASSERT_TRUE(GotoId(a, 2));
      ASSERT_EQ(holder.Receive(), 'l');
      std::vector<uint8_t> buffer(static_cast<size_t>(a.LogicalRecordSize()));
      holder.Send('w');
      ASSERT_EQ(a.GetCurrentRecord(buffer.data(), true), ec::None);
      EXPECT_EQ(ReadRow(a, buffer.data()), (Row{2, "r2", 77, "memo 2"}));
      a.UnlockRecord(0);
      EXPECT_EQ(holder.Receive(), 'p');
      EXPECT_EQ(holder.Wait(), 0);
    }
    EXPECT_EQ(CheckOnDisk(), "");
    for (const char* ext : {"t.DAT", "t.IDX", "t.BLB"}) std::remove(dir_.Path(ext).c_str());
  }
}

// A shared cursor modifies only a record whose lock it holds; a stale
// buffer cannot overwrite a row deleted and reused meanwhile.
TEST_F(WriteEditTest, ModifyOfARecordGoneMeanwhileIsRefused) {
  MakeRows(6);
  TDataFile a, b;
  Open(a);
  Open(b);
  ASSERT_TRUE(GotoId(a, 5));
  std::vector<uint8_t> buffer(static_cast<size_t>(a.LogicalRecordSize()));
  ASSERT_EQ(a.GetCurrentRecord(buffer.data(), false), ec::None);
  ASSERT_TRUE(GotoId(b, 5));
  b.DeleteRecord();
  InsertRow(b, {100, "new", 100, "new memo"});
  PutText(a, buffer.data(), kName, "stale");
  EXPECT_EQ(CatchEngineError([&] { a.ModifyRecord(buffer.data(), true); }).ErrorCode(), ec::RecordNotFound);
  EXPECT_EQ(RowsOnDisk().back(), (Row{100, "new", 100, "new memo"}));
}

}  // namespace
