// Byte-range locks with Windows semantics: the engine's lock ranges, two
// handles of one process, re-locking, exact unlocks, locks beyond the end of
// the file, and locks held by another process.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::ChildProcess;
using testing_support::TempDir;

// The ranges the engine places beyond the data of its files.
constexpr int64_t kHeaderByte = 0x7FFFFFFF;
constexpr int64_t RecordByte(int64_t n) { return 0x7FFFFFFF - n; }
constexpr int64_t kTableStart = 0x7FFFFFFF - 2000000;
constexpr int64_t kTableLength = 2000000;
constexpr int64_t kWriteLockStart = 0x7FFF0001;
constexpr int64_t kWriteLockLength = 65535;
constexpr int64_t ReadLockByte(int64_t r) { return 0x80000000LL - r; }  // r in 1..65534

static_assert(RecordByte(1) == 0x7FFFFFFE);
static_assert(RecordByte(2000000) == 0x7FE17B7F && kTableStart == 0x7FE17B7F);

struct Range {
  int64_t off;
  int64_t len;
};

struct LockCase {
  const char* name;
  Range held;    // taken by the first holder
  Range wanted;  // then asked for by another handle
  bool granted;
};

// Shown by its name in test names and failures.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

const LockCase kLockCases[] = {
    {"TableCoversRecord1", {kTableStart, kTableLength}, {RecordByte(1), 1}, false},
    {"TableCoversRecord2000000", {kTableStart, kTableLength}, {RecordByte(2000000), 1}, false},
    {"TableMissesRecord2000001", {kTableStart, kTableLength}, {RecordByte(2000001), 1}, true},
    {"TableMissesHeader", {kTableStart, kTableLength}, {kHeaderByte, 1}, true},
    {"RecordBlocksTable", {RecordByte(1234), 1}, {kTableStart, kTableLength}, false},
    {"HeaderBesideRecord1", {kHeaderByte, 1}, {RecordByte(1), 1}, true},
    {"HeaderAgainstHeader", {kHeaderByte, 1}, {kHeaderByte, 1}, false},
    {"RecordAgainstSameRecord", {RecordByte(7), 1}, {RecordByte(7), 1}, false},
    {"RecordBesideNextRecord", {RecordByte(7), 1}, {RecordByte(8), 1}, true},
    {"WriteLockCoversHighestReadByte",
     {kWriteLockStart, kWriteLockLength}, {ReadLockByte(1), 1}, false},
    {"WriteLockCoversLowestReadByte",
     {kWriteLockStart, kWriteLockLength}, {ReadLockByte(65534), 1}, false},
    {"WriteLockEndsBelow2G", {kWriteLockStart, kWriteLockLength}, {0x80000000LL, 1}, true},
    {"WriteLockStartsAbove", {kWriteLockStart, kWriteLockLength}, {0x7FFF0000, 1}, true},
    {"ReadLockBlocksWriteLock", {ReadLockByte(300), 1}, {kWriteLockStart, kWriteLockLength}, false},
    {"TwoReadersOnOtherBytes", {ReadLockByte(300), 1}, {ReadLockByte(301), 1}, true},
    {"TwoReadersOnOneByte", {ReadLockByte(300), 1}, {ReadLockByte(300), 1}, false},
    {"Beyond4G", {0x100000000LL, 10}, {0x100000005LL, 1}, false},
};

class LockTable : public ::testing::TestWithParam<LockCase> {
 protected:
  TempDir dir_;
};

// Two handles of one process conflict exactly like two processes.
TEST_P(LockTable, SecondHandleOfThisProcess) {
  const LockCase& c = GetParam();
  std::string path = dir_.Write("t.dat", "");  // empty: every range is beyond the end
  File a, b;
  ASSERT_EQ(a.Open(path, true, false), 0);
  ASSERT_EQ(b.Open(path, true, false), 0);
  ASSERT_TRUE(a.Lock(c.held.off, c.held.len));
  EXPECT_EQ(b.Lock(c.wanted.off, c.wanted.len), c.granted);
  ASSERT_TRUE(a.Unlock(c.held.off, c.held.len));
  if (!c.granted) {
    EXPECT_TRUE(b.Lock(c.wanted.off, c.wanted.len));
  }
  int64_t size = -1;
  ASSERT_EQ(a.Size(&size), 0);
  EXPECT_EQ(size, 0);  // locks never grow the file
}

// A lock held by another process is refused, and freed when that process dies.
TEST_P(LockTable, OtherProcessUntilItDies) {
  const LockCase& c = GetParam();
  std::string path = dir_.Write("t.dat", "");
  // Fork first: the child must not inherit the parent's handle.
  ChildProcess child([&](ChildProcess::Channel& ch) {
    File f;
    if (f.Open(path, true, false) != 0 || !f.Lock(c.held.off, c.held.len)) return 1;
    ch.Send('r');
    ch.Receive();  // holds the lock until killed
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'r');
  File mine;
  ASSERT_EQ(mine.Open(path, true, false), 0);
  EXPECT_EQ(mine.Lock(c.wanted.off, c.wanted.len), c.granted);
  if (c.granted) {
    ASSERT_TRUE(mine.Unlock(c.wanted.off, c.wanted.len));
  }
  EXPECT_EQ(child.Kill(), 128 + SIGKILL);
  EXPECT_TRUE(mine.Lock(c.wanted.off, c.wanted.len));
}

INSTANTIATE_TEST_SUITE_P(EngineRanges, LockTable, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FileLock : public ::testing::Test {
 protected:
  void SetUp() override { path_ = dir_.Write("t.dat", "0123456789"); }
  TempDir dir_;
  std::string path_;
};

TEST_F(FileLock, SameHandleCannotLockAnOverlappingRange) {
  File a, b;
  ASSERT_EQ(a.Open(path_, true, false), 0);
  ASSERT_EQ(b.Open(path_, true, false), 0);
  ASSERT_TRUE(a.Lock(100, 10));
  EXPECT_FALSE(a.Lock(100, 10));  // the same range again: not re-entrant
  EXPECT_FALSE(a.Lock(95, 6));    // touches its first byte
  EXPECT_FALSE(a.Lock(109, 5));   // touches its last byte
  EXPECT_FALSE(a.Lock(0, 1000));  // covers it
  EXPECT_TRUE(a.Lock(110, 1));    // adjacent ranges are separate locks
  EXPECT_TRUE(a.Lock(99, 1));
  EXPECT_EQ(a.HeldRanges(), 3u);
  // The refused attempts changed nothing: each range is held and released alone.
  ASSERT_TRUE(a.Unlock(110, 1));
  EXPECT_FALSE(b.Lock(100, 10));
  EXPECT_TRUE(b.Lock(110, 1));
}

TEST_F(FileLock, UnlockMustNameExactlyAHeldRange) {
  File a, b;
  ASSERT_EQ(a.Open(path_, true, false), 0);
  ASSERT_EQ(b.Open(path_, true, false), 0);
  EXPECT_FALSE(a.Unlock(100, 10));  // nothing held
  ASSERT_TRUE(a.Lock(100, 10));
  EXPECT_FALSE(a.Unlock(100, 5));   // part of it
  EXPECT_FALSE(a.Unlock(105, 5));
  EXPECT_FALSE(a.Unlock(101, 10));  // shifted
  EXPECT_FALSE(a.Unlock(90, 30));   // covering it
  EXPECT_FALSE(b.Unlock(100, 10));  // another handle's range
  EXPECT_FALSE(b.Lock(104, 1));     // so the whole range is still held
  EXPECT_TRUE(a.Unlock(100, 10));
  EXPECT_FALSE(a.Unlock(100, 10));  // only once
  EXPECT_TRUE(b.Lock(104, 1));
}

TEST_F(FileLock, ClosingOneHandleKeepsTheLocksOfAnother) {
  File a, b, c;
  ASSERT_EQ(a.Open(path_, true, false), 0);
  ASSERT_EQ(b.Open(path_, true, false), 0);
  ASSERT_EQ(c.Open(path_, true, false), 0);
  ASSERT_TRUE(a.Lock(RecordByte(1), 1));
  ASSERT_TRUE(b.Lock(RecordByte(2), 1));
  a.Close();
  EXPECT_TRUE(c.Lock(RecordByte(1), 1));   // A's lock went with A
  EXPECT_FALSE(c.Lock(RecordByte(2), 1));  // B's stays
  b.Close();
  EXPECT_TRUE(c.Lock(RecordByte(2), 1));
}

TEST_F(FileLock, ReadOnlyHandleOnWritableFileTakesExclusiveLocks) {
  // A table opened read-only still takes the index and BLOB read locks, and
  // they must keep a writer's write lock out.
  File reader, other_reader, writer;
  ASSERT_EQ(reader.Open(path_, false, false), 0);
  ASSERT_EQ(other_reader.Open(path_, false, false), 0);
  ASSERT_EQ(writer.Open(path_, true, false), 0);
  ASSERT_TRUE(reader.Lock(ReadLockByte(5), 1));
  EXPECT_FALSE(other_reader.Lock(ReadLockByte(5), 1));
  EXPECT_FALSE(writer.Lock(kWriteLockStart, kWriteLockLength));
}

TEST_F(FileLock, RefusesEmptyNegativeAndOverflowingRanges) {
  File a;
  EXPECT_FALSE(a.Lock(0, 1));  // closed
  ASSERT_EQ(a.Open(path_, true, false), 0);
  EXPECT_FALSE(a.Lock(10, 0));
  EXPECT_FALSE(a.Lock(-1, 1));
  EXPECT_FALSE(a.Lock(INT64_MAX, 2));
  EXPECT_EQ(a.HeldRanges(), 0u);
}

TEST_F(FileLock, MovedHandleKeepsItsLocks) {
  File a, other;
  ASSERT_EQ(a.Open(path_, true, false), 0);
  ASSERT_EQ(other.Open(path_, true, false), 0);
  ASSERT_TRUE(a.Lock(kHeaderByte, 1));
  File b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(a.fd(), -1);
  EXPECT_FALSE(other.Lock(kHeaderByte, 1));
  EXPECT_FALSE(b.Lock(kHeaderByte, 1));  // still held by b
  EXPECT_TRUE(b.Unlock(kHeaderByte, 1));
  EXPECT_TRUE(other.Lock(kHeaderByte, 1));
}

TEST_F(FileLock, AChildLockingAfterTheParentIsRefused) {
  // The other direction: the parent holds, a freshly forked child that opens
  // its own handle is refused, and gets the lock once the parent releases.
  ChildProcess child([&](ChildProcess::Channel& ch) {
    if (ch.Receive() != 'h') return 2;  // wait until the parent holds it
    File f;
    if (f.Open(path_, true, false) != 0) return 3;
    bool refused = !f.Lock(kTableStart, kTableLength);
    ch.Send(refused ? 'n' : 'y');
    if (ch.Receive() != 'u') return 4;  // parent released
    return f.Lock(RecordByte(1), 1) ? 0 : 5;
  });
  File mine;
  ASSERT_EQ(mine.Open(path_, true, false), 0);
  ASSERT_TRUE(mine.Lock(RecordByte(1), 1));
  child.Send('h');
  EXPECT_EQ(child.Receive(), 'n');
  ASSERT_TRUE(mine.Unlock(RecordByte(1), 1));
  child.Send('u');
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
