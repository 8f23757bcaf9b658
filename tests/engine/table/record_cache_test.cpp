/*
 * Checks which records TDataFile's cache holds, in what order, and when their changes reach the
 * file. A test builds a table on disk, opens a new TDataFile on it, fetches records with GetRecord
 * and changes them in place in their cached buffers. It then compares the cache's order and dirty
 * list, or the raw bytes of the file, with what it expects. Fault scopes count the writes or make
 * the nth one fail, which shows how far a flush had got. GetRecord moves a cached record to the
 * front, so checks that depend on order come before further reads. The last tests cover reuse of
 * freed record numbers and the limit on appending.
 */
#include <cerrno>
#include <cstring>
#include <set>

#include "engine/data_file_fixture.h"
#include "engine/engine_error_code.h"
#include "support/file_faults/fault_injection.h"

namespace {

using platform::fault::Calls;
using platform::fault::FailNth;
using platform::fault::Op;
using platform::fault::ScopedFaults;

// Going through a set drops the order, so comparisons with this check only membership. Tests that
// care about recency look at Order() itself.
std::set<uint32_t> Cached(const TDataFile& table) {
  auto order = table.Cache().Order();
  return {order.begin(), order.end()};
}

// The value fills the last four bytes, 10 to 13, of a 14-byte record. It is copied with memcpy
// because a record's position in the file need not be aligned for an int32_t.
int32_t StoredValue(const std::string& bytes, int64_t position) {
  int32_t v;
  std::memcpy(&v, bytes.data() + position + 10, 4);
  return v;
}

// Writes straight into the cached buffer, so nothing else tells the cache of the change. Without
// SetModified a flush would not find the record and the new value would never reach the file.
void SetValue(TRecord* r, int32_t value) {
  std::memcpy(r->GetBuffer() + 10, &value, 4);
  r->SetModified();
}

using RecordCacheTest = SmallTableTest;

// Each case gets a newly opened table, so the cached set comes from that one read. Starting at 2
// and going back five would reach below record 1, so the range is cut to {1, 2}.
TEST_F(RecordCacheTest, ReadAheadStaysInsideTheRecords) {
  struct Case {
    uint32_t start, count;
    TReadDirection direction;
    std::set<uint32_t> cached;
  } cases[] = {
      {5, 3, rdForward, {5, 6, 7}},
      {19, 10, rdForward, {19, 20}},    // stops at the last record
      {2, 5, rdBackward, {1, 2}},       // never reads the descriptors as records
      {6, 3, rdBackward, {4, 5, 6}},
  };
  MakeTable(20);
  for (const Case& c : cases) {
    TDataFile table;
    OpenTable(table);
    TRecord* r = table.GetRecord(c.start, c.count, c.direction);
    EXPECT_EQ(Cached(table), c.cached) << c.start;
    // The requested record is at the front even when its neighbours came in with it. This has to
    // be checked before the next line, whose own GetRecord calls reorder the cache.
    EXPECT_EQ(table.Cache().Order().front(), c.start);
    for (uint32_t n : c.cached) EXPECT_EQ(ValueOf(table.GetRecord(n, 1, rdForward)), int32_t(n));
    // The pointer from the first read still refers to the same record after its neighbours were
    // fetched, since nothing had to be evicted.
    EXPECT_EQ(r->RecordNumber(), c.start);
  }
}

TEST_F(RecordCacheTest, ReadAheadKeepsAModifiedRecord) {
  MakeTable(20);
  TDataFile table;
  OpenTable(table);
  SetValue(table.GetRecord(11, 1, rdForward), 1100);
  // This range covers record 11, whose file copy still holds 11 while the cached one holds 1100.
  // The read must bring in 10 and 12 around it without replacing the cached copy, or the unsaved
  // change would be lost.
  table.ReadRecords(10, 3, rdForward);
  EXPECT_EQ(table.Cache().Order().front(), 10u);
  EXPECT_EQ(Cached(table), (std::set<uint32_t>{10, 11, 12}));
  EXPECT_EQ(ValueOf(table.GetRecord(11, 1, rdForward)), 1100);
  EXPECT_TRUE(table.GetRecord(11, 1, rdForward)->Modified());
  EXPECT_EQ(ValueOf(table.GetRecord(12, 1, rdForward)), 12);
}

TEST_F(RecordCacheTest, RecordNumbersOutsideTheFile) {
  MakeTable(3);
  TDataFile table;
  OpenTable(table);
  // Number 0 gives a null pointer and no error, while a number past the end raises. With three
  // records the next number is 4, so 4 is the first that raises.
  EXPECT_EQ(table.GetRecord(0, 1, rdForward), nullptr);
  for (uint32_t n : {4u, 5u, 1000000u}) {
    EXPECT_EQ(CatchEngineError([&] { table.GetRecord(n, 1, rdForward); }).ErrorCode(),
              ec::RecordsCorrupt)
        << n;
  }
  EXPECT_EQ(table.Header().nextRecordNumber, 4u);  // a read never appends
}

// 160 Bytes fields of 250: record size 40169, read-ahead 1, cache of 6.
class BigRecordCacheTest : public SmallTableTest {
 protected:
  void MakeBigTable(uint32_t count) {
    TableSchema spec;
    for (int i = 1; i <= 160; ++i) spec.Field("F" + std::to_string(i), fcBytes, 250);
    WriteTable(path_, spec);
    TDataFile table;
    OpenTable(table);
    // With a count of 8 and room for six records, this loop already makes the cache evict. Closing
    // the table then leaves the records on disk for the TDataFile each test opens.
    for (uint32_t n = 1; n <= count; ++n) table.AllocateRecord()->InitNew();
    table.Close();
  }
};

TEST_F(BigRecordCacheTest, LimitsFollowTheRecordSize) {
  MakeBigTable(0);
  TDataFile table;
  OpenTable(table);
  EXPECT_EQ(table.RecordSize(), 40169);
  // A read-ahead of one means that a miss brings in just the requested record, so the tests below
  // know exactly what is cached. Six records take 241,014 bytes.
  EXPECT_EQ(table.ReadAheadLimit(), 1u);
  EXPECT_EQ(table.Cache().Capacity(), 6u);
}

TEST_F(BigRecordCacheTest, AllDirtyCacheFlushesOnceThenEvictsTheOldest) {
  MakeBigTable(8);
  TDataFile table;
  OpenTable(table);
  for (uint32_t n = 1; n <= 6; ++n) table.GetRecord(n, 1, rdForward)->SetModified();
  // The scope starts after the six records are loaded and modified, so the count covers just what
  // reading record 7 causes.
  ScopedFaults faults;
  table.GetRecord(7, 1, rdForward);
  // Records 1..6 form one run, after their journal's 241 KB in parts of
  // at most 64 KiB.
  EXPECT_EQ(Calls(Op::kWrite), 4 + 1);
  // Six records of 40,169 bytes make 241,014 bytes, which takes four journal parts of 65,536. Once
  // everything is clean, record 1 is the least recently used and is the one to go.
  EXPECT_EQ(Cached(table), (std::set<uint32_t>{2, 3, 4, 5, 6, 7}));
  // The flush covered all six records and not just the one evicted, so evicting the others later
  // needs no further writes.
  for (uint32_t n = 2; n <= 6; ++n) EXPECT_FALSE(table.GetRecord(n, 1, rdForward)->Modified());
}

TEST_F(BigRecordCacheTest, EvictionSkipsPinnedRecords) {
  MakeBigTable(8);
  TDataFile table;
  OpenTable(table);
  for (uint32_t n = 1; n <= 6; ++n) table.GetRecord(n, 1, rdForward);
  // Fetching a record in order to pin it also moves it forward, which leaves the order 5, 4, 3, 2,
  // 1, 6.
  for (uint32_t n = 1; n <= 5; ++n) table.GetRecord(n, 1, rdForward)->Pin();
  // Record 5 is now the front, 6 the only unpinned one.
  table.GetRecord(7, 1, rdForward);
  EXPECT_EQ(Cached(table), (std::set<uint32_t>{1, 2, 3, 4, 5, 7}));
  // Now all six places hold pinned records. Reading record 8 must raise, because evicting a pinned
  // record would free memory its holder still uses.
  table.GetRecord(7, 1, rdForward)->Pin();
  EXPECT_EQ(CatchEngineError([&] { table.GetRecord(8, 1, rdForward); }).ErrorCode(), ec::RecordsCorrupt);
}

TEST_F(RecordCacheTest, FlushWritesOneWritePerRunOfAdjacentRecords) {
  MakeTable(12);
  TDataFile table;
  OpenTable(table);
  // The records are modified out of order on purpose. The flush has to sort them to find the two
  // runs 3..5 and 9..10, which cost two writes each, one for the journal and one for the records.
  for (uint32_t n : {10u, 3u, 9u, 5u, 4u}) SetValue(table.GetRecord(n, 1, rdForward), int32_t(n * 100));
  table.GetRecord(7, 1, rdForward)->Pin();
  SetValue(table.GetRecord(7, 1, rdForward), 700);  // pinned: not written
  {
    ScopedFaults faults;
    table.FlushRecords();
    EXPECT_EQ(Calls(Op::kWrite), 4);  // each run after its journal part
  }
  const std::string bytes = dir_.Read("small.DAT");
  for (uint32_t n = 1; n <= 12; ++n) {
    const bool written = n == 3 || n == 4 || n == 5 || n == 9 || n == 10;
    // Checking all twelve records also shows that the writes did not spill over their neighbours.
    // Record 7 still has its old value on disk because it was pinned during the flush.
    EXPECT_EQ(StoredValue(bytes, table.RecordPosition(n)), int32_t(written ? n * 100 : n)) << n;
  }
  EXPECT_TRUE(table.GetRecord(7, 1, rdForward)->Modified());
}

TEST_F(RecordCacheTest, FailedFlushKeepsRecordsDirtyUntilTheNextFlush) {
  MakeTable(12);
  TDataFile table;
  OpenTable(table);
  for (uint32_t n : {3u, 4u, 9u}) SetValue(table.GetRecord(n, 1, rdForward), int32_t(n * 100));
  {
    ScopedFaults faults;
    FailNth(Op::kWrite, 4, EIO);  // the run of 9 fails after 3..4 was written (each after its journal part)
    EXPECT_EQ(CatchEngineError([&] { table.FlushRecords(); }).ErrorCode(), ec::WriteError);
  }
  // A run is marked clean as soon as its own write succeeds, not when the whole flush does.
  // Records 3 and 4 are therefore done, while 9 waits for the next flush.
  EXPECT_FALSE(table.GetRecord(3, 1, rdForward)->Modified());
  EXPECT_TRUE(table.GetRecord(9, 1, rdForward)->Modified());
  {
    ScopedFaults faults;
    // This time the very first write fails, before any record has gone out, so record 3 must stay
    // modified.
    FailNth(Op::kWrite, 1, EIO);
    table.GetRecord(3, 1, rdForward)->SetModified();
    EXPECT_EQ(CatchEngineError([&] { table.FlushRecords(); }).ErrorCode(), ec::WriteError);
  }
  EXPECT_TRUE(table.GetRecord(3, 1, rdForward)->Modified());
  table.FlushRecords();
  const std::string bytes = dir_.Read("small.DAT");
  for (uint32_t n : {3u, 4u, 9u}) EXPECT_EQ(StoredValue(bytes, table.RecordPosition(n)), int32_t(n * 100));
  EXPECT_TRUE(table.Cache().DirtyRecords().empty());
}

TEST_F(RecordCacheTest, TrimKeepsModifiedAndPinnedRecordsAndDropDiscards) {
  MakeTable(6);
  TDataFile table;
  OpenTable(table);
  for (uint32_t n = 1; n <= 6; ++n) table.GetRecord(n, 1, rdForward);
  SetValue(table.GetRecord(2, 1, rdForward), 200);
  table.GetRecord(4, 1, rdForward)->Pin();
  // The table's current record points into the cache. Trimming record 5 away has to reset that
  // pointer, or it would refer to freed memory.
  table.SetCurrentRecord(table.GetRecord(5, 1, rdForward));
  RecordCache& cache = const_cast<RecordCache&>(table.Cache());
  // The target is a wish, not a guarantee: modified and pinned records stay, so two remain
  // although zero was asked for.
  cache.TrimTo(0);
  EXPECT_EQ(Cached(table), (std::set<uint32_t>{2, 4}));
  EXPECT_EQ(table.CurrentRecord(), nullptr);  // record 5 was freed with it

  // Unlike TrimTo, this removes modified and pinned records as well. Record 2 is then read from
  // the file again with its old value.
  table.DropCache();
  EXPECT_EQ(table.Cache().Count(), 0u);
  EXPECT_EQ(ValueOf(table.GetRecord(2, 1, rdForward)), 2);  // the change was discarded
}

// The modified records a flush finds follow every way a record turns
// modified or clean, or leaves the cache.
TEST_F(RecordCacheTest, DirtyRecordsFollowModifyCleanEraseAndPin) {
  MakeTable(10);
  TDataFile table;
  OpenTable(table);
  RecordCache& cache = const_cast<RecordCache&>(table.Cache());
  // Keeps the order DirtyRecords returns, so the comparisons below also check that it ascends by
  // record number whatever the order of modification.
  auto dirty = [&] {
    std::vector<uint32_t> numbers;
    for (TRecord* r : cache.DirtyRecords()) numbers.push_back(r->RecordNumber());
    return numbers;
  };
  for (uint32_t n : {7u, 2u, 5u, 9u, 3u}) SetValue(table.GetRecord(n, 1, rdForward), 1);
  table.GetRecord(9, 1, rdForward)->SetDeleted(true);  // modified twice: listed once
  EXPECT_EQ(dirty(), (std::vector<uint32_t>{2, 3, 5, 7, 9}));
  table.GetRecord(5, 1, rdForward)->MarkClean();
  // Erasing must also take the record off the dirty list, or the next flush would follow a pointer
  // to a record that is gone.
  cache.Erase(table.GetRecord(2, 1, rdForward));
  table.GetRecord(3, 1, rdForward)->Pin();
  EXPECT_EQ(dirty(), (std::vector<uint32_t>{7, 9}));
  // Pinning only hid record 3, which was still modified, so unpinning lists it again. Setting the
  // free link counts as a modification by itself and brings back record 5, which had been marked
  // clean.
  table.GetRecord(3, 1, rdForward)->Unpin();
  table.GetRecord(5, 1, rdForward)->SetNextFree(0);
  EXPECT_EQ(dirty(), (std::vector<uint32_t>{3, 5, 7, 9}));
  table.FlushRecords();
  EXPECT_TRUE(dirty().empty());
  SetValue(table.GetRecord(1, 1, rdForward), 1);
  table.DropCache();
  EXPECT_TRUE(dirty().empty());
  SetValue(table.GetRecord(4, 1, rdForward), 1);
  EXPECT_EQ(dirty(), (std::vector<uint32_t>{4}));
}

TEST_F(RecordCacheTest, FreeChainIsReusedMostRecentFirst) {
  MakeTable(8);
  TDataFile table;
  OpenTable(table);
  // Each freed record becomes the head and links to the previous one: freeing 7 and then 4 gives 4
  // -> 7 -> 0, where 0 ends the chain.
  table.FreeRecord(table.GetRecord(7, 1, rdForward));
  table.FreeRecord(table.GetRecord(4, 1, rdForward));
  EXPECT_EQ(table.Header().freeHead, 4u);
  EXPECT_EQ(table.GetRecord(4, 1, rdForward)->GetNextFree(), 7u);
  EXPECT_EQ(table.GetRecord(7, 1, rdForward)->GetNextFree(), 0u);

  for (uint32_t expected : {4u, 7u, 9u, 10u}) {
    // NextRecordNumber only looks ahead, and AllocateRecord then takes that same number. Once 4
    // and 7 are used up, numbering goes on at 9 after the eight original records.
    EXPECT_EQ(table.NextRecordNumber(), expected);
    TRecord* r = table.AllocateRecord();
    EXPECT_EQ(r->RecordNumber(), expected);
    r->InitNew();
  }
  EXPECT_EQ(table.Header().freeHead, 0u);
  EXPECT_EQ(table.Header().nextRecordNumber, 11u);
}

TEST_F(RecordCacheTest, FreeChainRefusesCyclesAndLiveHeads) {
  MakeTable(8);
  TDataFile table;
  OpenTable(table);
  TRecord* five = table.GetRecord(5, 1, rdForward);
  table.FreeRecord(five);
  // Freeing the head again would link it to itself; freeing a deleted record
  // would fork the chain.
  EXPECT_EQ(CatchEngineError([&] { table.FreeRecord(five); }).ErrorCode(), ec::RecordsCorrupt);
  TRecord* two = table.GetRecord(2, 1, rdForward);
  table.FreeRecord(two);
  // The head is now 2, so comparing with the head alone would not catch this. Record 5 is refused
  // because it is already deleted.
  EXPECT_EQ(CatchEngineError([&] { table.FreeRecord(five); }).ErrorCode(), ec::RecordsCorrupt);
  table.Repairing = true;
  table.FreeRecord(five);  // repair rebuilds the chain from deleted records
  table.Repairing = false;

  // A head that names a live record or no record at all is refused before
  // anything uses it.
  for (uint32_t head : {3u, 9u, 4000000u}) {
    // Record 3 is live, 9 is the next unused number and 4000000 is far outside the file. Both
    // calls must refuse each of them and leave the header as it was.
    table.SetFreeHead(head);
    EXPECT_EQ(CatchEngineError([&] { table.NextRecordNumber(); }).ErrorCode(), ec::RecordsCorrupt) << head;
    EXPECT_EQ(CatchEngineError([&] { table.AllocateRecord(); }).ErrorCode(), ec::RecordsCorrupt) << head;
    EXPECT_EQ(table.Header().freeHead, head);
    EXPECT_EQ(table.Header().nextRecordNumber, 9u);
  }
  table.SetFreeHead(0);
}

TEST_F(RecordCacheTest, AppendStopsBeforeTheLockRegion) {
  MakeTable(0);
  TDataFile table;
  OpenTable(table);
  // Record size 14, data from 895: record n ends at 895 + 14 n, which must stay
  // below 0x7FFFFFFF - max(n, 2000000), and n within the table lock's
  // 2,000,000 records. Positions beyond 2 GB need 64 bits.
  struct Case {
    // The position limit alone would first refuse 143165517: that record ends at 895 + 14 *
    // 143165517 = 2,004,318,133, and the limit there is 2147483647 - 143165517 = 2,004,318,130.
    uint32_t next;
    bool allowed;
  } cases[] = {
      {2000000, true},
      {2000001, false},  // outside the table lock
      {143165517, false},
      {300000000, false},   // 14 n alone overflows 32 bits
      {4294967295u, false},
  };
  for (const Case& c : cases) {
    // Setting the next number in the header image reaches huge record numbers without writing a
    // file of that size.
    table.HeaderImage().nextRecordNumber = c.next;
    const size_t cached = table.Cache().Count();
    if (c.allowed) {
      EXPECT_EQ(table.AllocateRecord()->RecordNumber(), c.next);
      EXPECT_EQ(table.Header().nextRecordNumber, c.next + 1);
    } else {
      EXPECT_EQ(CatchEngineError([&] { table.AllocateRecord(); }).ErrorCode(), ec::WriteError) << c.next;
      // A refused append leaves nothing behind, neither a used-up number in the header nor a new
      // record in the cache.
      EXPECT_EQ(table.Header().nextRecordNumber, c.next);
      EXPECT_EQ(table.Cache().Count(), cached);
    }
    table.DropCache();  // nothing of this reaches the file
  }
  // Puts back the next number of an empty table, so the header in memory agrees again with a file
  // that holds no records.
  table.HeaderImage().nextRecordNumber = 1;
}

}  // namespace
