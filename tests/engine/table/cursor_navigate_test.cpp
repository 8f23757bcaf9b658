// The table cursor: first, last, next and prior at both ends, positions,
// nearest search, physical order, the record lock of the current record.
#include <algorithm>
#include <cerrno>
#include <functional>

#include "cursor_fixture.h"
#include "support/file_faults/fault_injection.h"

namespace {

// Gives each test a cursor on the filled table and one record buffer to read into. Columns are
// read from that buffer, while CurrentId asks the cursor itself, so a test can tell what was
// returned from where the cursor stands.
class CursorNavigateTest : public CursorTest {
 protected:
  // The rows must exist before the cursor is made, and the buffer takes its size from the cursor.
  // The 0xAA filling matters to BufferIsBlank: a zero buffer then proves that the read cleared it,
  // not that it was left alone.
  void SetUp() override {
    Fill();
    t_ = Cursor();
    buf_.assign(static_cast<size_t>(t_->GetRecordSize()), 0xAA);
  }
  // Range Id 11 .. 90 on the primary index and the filter Grp <> 3: the
  // view holds 72 rows, 11 .. 90 without 13, 23, .., 83.
  void RangeAndFilter() {
    // The bounds are whole record images from which the cursor takes the key columns, not
    // ready-made keys; that is what the first argument, false, says. Both bounds belong to the
    // range.
    std::vector<uint8_t> low = Row(*t_, 11), high = Row(*t_, 90);
    t_->SetRange(false, low.data(), 0, high.data(), 0);
    AddGrpFilter(*t_, 3, true);
  }
  // Returns true only for an exact hit. With nearest set, a miss still moves the cursor to a
  // neighbouring row but returns false; without it, a miss leaves the cursor where it was.
  bool Find(int32_t id, bool nearest) {
    std::vector<uint8_t> key = Row(*t_, id);
    return t_->FindKey(false, key.data(), 0, nearest, 0, nullptr);
  }
  bool BufferIsBlank() const {
    return std::all_of(buf_.begin(), buf_.end(), [](uint8_t b) { return b == 0; });
  }

  std::unique_ptr<TDataFile> t_;
  std::vector<uint8_t> buf_;
};

// Each case places the cursor itself, so none depends on the row the previous one left. Within the
// range a sequence number is Id - 10, hidden rows included: Id 90 has number 80 although the view
// holds just 72 rows.
TEST_F(CursorNavigateTest, RangeAndFilterAtBothEndsAndInBetween) {
  RangeAndFilter();
  // 11 .. 90 are 80 Ids; the filter hides eight of them, 13 to 83, which leaves 72.
  EXPECT_EQ(t_->GetRecordCount(), 72);
  TDataFile& t = *t_;
  // The cases keep this raw pointer, so buf_ must not be resized while they run; refilling it in
  // place is fine.
  uint8_t* b = buf_.data();
  struct Case {
    const char* what;
    std::function<EngineErrorCode()> act;
    EngineErrorCode status;
    int32_t current;   // Id of the current record afterwards
    int32_t position;  // sequence number afterwards; 0: not checked
  };
  // Running off an end reports the end, yet a row stays current: 11 at the start, 90 at the end.
  // Nearest search takes the next visible row, so 33 gives 34 with number 24, and falls back to
  // the last row when nothing follows, so 95 gives 90.
  const Case cases[] = {
      {"first, then next", [&] { t.First(); return t.GetNextRecord(b); }, ec::None, 11, 1},
      {"first, then prior", [&] { t.First(); return t.GetPriorRecord(b); }, ec::BeginningOfFile, 11, 0},
      {"first is before the first row", [&] { t.First(); return t.GetCurrentRecord(b, false); },
       ec::BeginningOfFile, 11, 0},
      {"last, then prior", [&] { t.Last(); return t.GetPriorRecord(b); }, ec::None, 90, 80},
      {"last, then next", [&] { t.Last(); return t.GetNextRecord(b); }, ec::EndOfFile, 90, 0},
      {"next off the last row keeps it current",
       [&] { t.Last(); (void)t.GetPriorRecord(b); return t.GetNextRecord(b); }, ec::EndOfFile, 90, 0},
      {"prior off the first row keeps it current",
       [&] { t.First(); (void)t.GetNextRecord(b); return t.GetPriorRecord(b); }, ec::BeginningOfFile, 11, 0},
      {"prior from the end", [&] { t.GotoPosition(1000); return t.GetPriorRecord(b); }, ec::None, 90, 80},
      {"next from the start", [&] { t.GotoPosition(0); return t.GetNextRecord(b); }, ec::None, 11, 1},
      {"walk on from the middle",
       [&] { t.GotoPosition(10); (void)t.GetNextRecord(b); return t.GetNextRecord(b); }, ec::None, 22, 12},
      // Positions count hidden keys: 5 is Id 15; 3 (Id 13) is hidden, 14 follows.
      {"position 5", [&] { t.GotoPosition(5); return t.GetCurrentRecord(b, false); }, ec::None, 15, 5},
      {"position of a hidden row", [&] { t.GotoPosition(3); return t.GetCurrentRecord(b, false); },
       ec::None, 14, 4},
      {"position beyond the end", [&] { t.GotoPosition(1000); return t.GetCurrentRecord(b, false); },
       ec::EndOfFile, 90, 0},
      {"position 0", [&] { t.GotoPosition(0); return t.GetCurrentRecord(b, false); },
       ec::BeginningOfFile, 11, 0},
      {"nearest search past the range stands on the last row",
       [&] { EXPECT_FALSE(Find(95, true)); return t.GetCurrentRecord(b, false); }, ec::None, 90, 80},
      {"nearest search of a hidden key", [&] { EXPECT_FALSE(Find(33, true)); return t.GetCurrentRecord(b, false); },
       ec::None, 34, 24},
      {"nearest search before the range", [&] { EXPECT_FALSE(Find(2, true)); return t.GetCurrentRecord(b, false); },
       ec::None, 11, 1},
      {"exact search", [&] { EXPECT_TRUE(Find(47, false)); return t.GetCurrentRecord(b, false); },
       ec::None, 47, 37},
      {"exact miss stays put",
       [&] { Find(47, false); EXPECT_FALSE(Find(53, false)); return t.GetCurrentRecord(b, false); },
       ec::None, 47, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for every case; otherwise the zeros of an earlier failed read would satisfy the
    // blank check of a later one.
    std::fill(buf_.begin(), buf_.end(), 0xAA);
    EXPECT_EQ(c.act(), c.status);
    // Asked after the read, because a read that reports an end must leave a valid current row
    // behind as well.
    EXPECT_EQ(CurrentId(t), c.current);
    if (c.status == ec::None) {
      EXPECT_EQ(IntField(t, b, 1), c.current);
    } else {
      EXPECT_TRUE(BufferIsBlank());  // a blank record: the table has no defaults
    }
    if (c.position) {
      EXPECT_EQ(t.GetSequenceNumber(), c.position);
    }
  }
}

// First and Last stand outside the rows, so both walks include the row at their starting end. The
// backward walk must therefore give exactly the reversed list, hidden rows left out both ways.
TEST_F(CursorNavigateTest, WholeViewBothWays) {
  RangeAndFilter();
  std::vector<int32_t> expected;
  for (int32_t id = 11; id <= 90; ++id)
    if (id % 10 != 3) expected.push_back(id);
  t_->First();
  EXPECT_EQ(ReadForward(*t_), expected);
  std::reverse(expected.begin(), expected.end());
  t_->Last();
  EXPECT_EQ(ReadBackward(*t_), expected);
}

// With no row to stand on, each direction reports its own end, and the current record repeats the
// status of the last move. The nearest search has no row to fall back on either.
TEST_F(CursorNavigateTest, EmptyViewGivesBothEnds) {
  // The highest Id is 100, so no key lies between these bounds.
  std::vector<uint8_t> low = Row(*t_, 200), high = Row(*t_, 300);
  t_->SetRange(false, low.data(), 0, high.data(), 0);
  EXPECT_EQ(t_->GetRecordCount(), 0);
  t_->First();
  EXPECT_EQ(t_->GetNextRecord(buf_.data()), ec::EndOfFile);
  EXPECT_TRUE(BufferIsBlank());
  t_->Last();
  EXPECT_EQ(t_->GetPriorRecord(buf_.data()), ec::BeginningOfFile);
  EXPECT_EQ(t_->GetCurrentRecord(nullptr, false), ec::BeginningOfFile);
  EXPECT_FALSE(t_->FindKey(false, Row(*t_, 250).data(), 0, true, 0, nullptr));
}

TEST_F(CursorNavigateTest, NearestSearchPastTheLastKeyOfTheTable) {
  EXPECT_FALSE(Find(500, true));
  EXPECT_EQ(t_->GetCurrentRecord(buf_.data(), false), ec::None);
  EXPECT_EQ(CurrentId(*t_), 100);
  // The end comes only now: the search stood on row 100 itself, not behind it, so the read before
  // succeeded.
  EXPECT_EQ(t_->GetNextRecord(buf_.data()), ec::EndOfFile);
}

// Physical order skips the deleted slots 21, 42, 63, 84 and 105; positions
// are physical record numbers.
TEST_F(CursorNavigateTest, PhysicalOrder) {
  t_->SelectIndex(kPhysicalOrder);
  // Deleted slots are not counted: 105 slots less 5 deleted ones.
  EXPECT_EQ(t_->GetRecordCount(), 100);
  t_->First();
  std::vector<int32_t> ids = ReadForward(*t_);
  ASSERT_EQ(ids.size(), 100u);
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
  // A deleted slot gives way to the next live one: position 21 leads to record 22, which holds Id
  // 21. Slot 105 has no successor, so the cursor falls back to 104 and still reports success,
  // whereas 500 lands on the same record with EndOfFile.
  struct Case {
    int32_t position;
    EngineErrorCode status;
    int32_t current;
    int32_t sequence;
  } cases[] = {{20, ec::None, 20, 20}, {21, ec::None, 21, 22}, {105, ec::None, 100, 104},
               {0, ec::BeginningOfFile, 1, 1}, {500, ec::EndOfFile, 100, 104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    t_->GotoPosition(c.position);
    EXPECT_EQ(t_->GetCurrentRecord(buf_.data(), false), c.status);
    EXPECT_EQ(CurrentId(*t_), c.current);
    EXPECT_EQ(t_->GetSequenceNumber(), c.sequence);
  }
}

TEST_F(CursorNavigateTest, CurrentRecordLock) {
  auto other = Cursor();
  Find(40, false);
  ASSERT_EQ(t_->GetCurrentRecord(buf_.data(), true), ec::None);
  EXPECT_EQ(IntField(*t_, buf_.data(), 1), 40);
  EXPECT_EQ(t_->LockedRecords(), std::vector<uint32_t>{41});  // slot 21 is deleted
  // Without retries the conflict is raised at once.
  other->LockRetryCount = 0;
  EXPECT_EQ(CatchEngineError([&] { other->LockRecord(41); }).ErrorCode(), ec::RecordLocked);
  t_->UnlockRecord(0);

  // A re-read that fails after the lock was granted releases it again.
  int64_t reads = 0;
  {
    platform::fault::ScopedFaults faults;
    ASSERT_EQ(t_->GetCurrentRecord(buf_.data(), true), ec::None);
    // Counts the reads of one successful locked read. The last of them comes after the lock is
    // granted, so failing exactly that one below tests the release.
    reads = platform::fault::Calls(platform::fault::Op::kRead);
  }
  // The lock has to go first, so that the second attempt takes it anew and makes the same number
  // of reads.
  t_->UnlockRecord(0);
  {
    platform::fault::ScopedFaults faults;
    platform::fault::FailNth(platform::fault::Op::kRead, static_cast<int>(reads), EIO);
    EXPECT_NE(CatchEngineError([&] { (void)t_->GetCurrentRecord(buf_.data(), true); }).ErrorCode(), 0);
  }
  EXPECT_TRUE(t_->LockedRecords().empty());
  // An empty list shows only what t_ believes; a second cursor getting the lock shows that it is
  // really free.
  other->LockRecord(41);
  other->UnlockRecord(41);
}

}  // namespace

namespace {

// Another cursor deletes the row this one stands on, or moves it in the
// index: the edit lock goes to that row or to none, never to a neighbour.
TEST_F(CursorNavigateTest, EditLockAfterAnotherCursorsChange) {
  auto other = Cursor();
  ASSERT_TRUE(Find(5, false));
  ASSERT_TRUE(other->FindKey(false, Row(*other, 5).data(), 0, false, 0, nullptr));
  other->DeleteRecord();
  // The row is gone, so the cursor must not slide on to Id 6 as a plain move would.
  EXPECT_EQ(t_->GetCurrentRecord(buf_.data(), true), ec::RecordNotFound);
  EXPECT_TRUE(t_->LockedRecords().empty());

  ASSERT_TRUE(Find(7, false));
  ASSERT_TRUE(other->FindKey(false, Row(*other, 7).data(), 0, false, 0, nullptr));
  ASSERT_EQ(other->GetCurrentRecord(buf_.data(), true), ec::None);
  // Changing the Id moves the row's key from 7 to 500 in the primary index, while the row keeps
  // its physical record.
  Put(*other, buf_.data(), 1, 500);
  other->ModifyRecord(buf_.data(), true);
  ASSERT_EQ(t_->GetCurrentRecord(buf_.data(), true), ec::None);
  EXPECT_EQ(IntField(*t_, buf_.data(), 1), 500);
  // Locks go by physical record number, still 7 here: no deleted slot lies before it and the
  // change of key did not move it.
  EXPECT_EQ(t_->LockedRecords(), std::vector<uint32_t>{7});
  EXPECT_EQ(CurrentId(*t_), 500);
}

}  // namespace
